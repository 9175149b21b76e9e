#include "playback/player_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback_fixture.h"

namespace {

using playback_test::Playback;
using player::DisplaySize;
using player::PlayState;
using toolkit::Key;
using toolkit::KeyPress;

// A 60-second track at 20 seconds in the given state, in the first row.
void holdAt20(Playback& h, const char* name, PlayState state) {
    h.player.defaultScript.durationMs = 60000;
    h.track(name);
    h.m().titleList.setListIndex(0);
    h.player.pause();
    h.player.seek(20);
    h.player.setState(state);
}

// The track at 20 seconds in the given state; the key goes through the form as the binding hands
// it over.
struct KeyCase {
    const char* name;
    PlayState before;
    KeyPress key;
    bool used;
    PlayState after;
    double position;
};

TEST(PlayerKeys, SpaceTogglesThePauseAndTheArrowsSeekFiveSeconds) {
    const std::vector<KeyCase> cases = {
        {"Space pauses what plays",
         PlayState::Playing,
         {.key = Key::Space},
         true,
         PlayState::Paused,
         20},
        {"Space plays what is paused",
         PlayState::Paused,
         {.key = Key::Space},
         true,
         PlayState::Playing,
         20},
        {"Space starts a stopped track again",
         PlayState::Stopped,
         {.key = Key::Space},
         true,
         PlayState::Playing,
         0},
        {"a held Space changes nothing more",
         PlayState::Playing,
         {.key = Key::Space, .repeated = true},
         true,
         PlayState::Playing,
         20},
        {"Right seeks forward",
         PlayState::Paused,
         {.key = Key::Right},
         true,
         PlayState::Paused,
         25},
        {"Left seeks back", PlayState::Playing, {.key = Key::Left}, true, PlayState::Playing, 15},
        {"a stopped track does not seek",
         PlayState::Stopped,
         {.key = Key::Right},
         true,
         PlayState::Stopped,
         20},
        {"with Ctrl, Alt or Meta the key is left alone",
         PlayState::Playing,
         {.key = Key::Space, .modified = true},
         false,
         PlayState::Playing,
         20},
        {"Space on a focused button presses the button",
         PlayState::Playing,
         {.key = Key::Space, .focusUsesIt = true},
         false,
         PlayState::Playing,
         20},
        {"an arrow on a focused slider moves the slider",
         PlayState::Paused,
         {.key = Key::Left, .focusUsesIt = true},
         false,
         PlayState::Paused,
         20},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Playback h;
        holdAt20(h, "a.wav", c.before);
        EXPECT_EQ(h.m().mainForm.userKeyDown(c.key), c.used);
        EXPECT_EQ(h.player.playState(), c.after);
        EXPECT_DOUBLE_EQ(h.player.position(), c.position);
    }
}

TEST(PlayerKeys, ASeekStaysWithinTheTrackAndATrackThatCannotSeekStaysWhereItIs) {
    Playback h;
    h.player.script("/media/a.wav", {.durationMs = 30000});
    h.player.script("/media/b.wav", {.durationMs = 30000, .seekable = false});
    h.track("a.wav");
    h.track("b.wav");
    h.m().titleList.setListIndex(0);
    h.player.pause();
    h.player.seek(2);
    EXPECT_TRUE(h.m().mainForm.userKeyDown({.key = Key::Left}));
    EXPECT_EQ(h.player.position(), 0);
    h.player.seek(28);
    EXPECT_TRUE(h.m().mainForm.userKeyDown({.key = Key::Right}));
    EXPECT_EQ(h.player.position(), 30);
    h.m().titleList.setListIndex(1);
    h.player.calls.clear();
    EXPECT_TRUE(h.m().mainForm.userKeyDown({.key = Key::Right}));
    EXPECT_EQ(h.player.position(), 0);
    EXPECT_TRUE(h.player.calls.empty());
}

TEST(PlayerKeys, NoKeyIsAnsweredOnceTheProgramHasEnded) {
    Playback h;
    h.track("a.wav");
    h.m().titleList.setListIndex(0);
    h.m().endProgram();
    EXPECT_FALSE(h.m().mainForm.userKeyDown({.key = Key::Space}));
    EXPECT_EQ(h.player.playState(), PlayState::Playing);
}

// F11 in the main window is the full-screen command with its menu item's rules; in full screen it
// leaves, and Space and the arrows act there as in the main window.
TEST(PlayerKeys, F11RunsTheFullScreenCommandAndFullScreenTakesThePlayersKeys) {
    struct Case {
        const char* name;
        PlayState state;
        DisplaySize before;
        bool onTop;
        bool inFullScreen; // the key comes from the full-screen window
        KeyPress key;
        bool used;
        DisplaySize after;
        PlayState afterState;
        double position;
    };
    const KeyPress f11{.key = Key::F11};
    const std::vector<Case> cases = {
        {"F11 shows a playing video full screen", PlayState::Playing, DisplaySize::Fitted, false,
         false, f11, true, DisplaySize::FullScreen, PlayState::Playing, 20},
        {"and a paused one", PlayState::Paused, DisplaySize::Fitted, false, false, f11, true,
         DisplaySize::FullScreen, PlayState::Paused, 20},
        {"nothing while stopped", PlayState::Stopped, DisplaySize::Fitted, false, false, f11, true,
         DisplaySize::Fitted, PlayState::Stopped, 20},
        {"nothing while on top", PlayState::Playing, DisplaySize::Fitted, true, false, f11, true,
         DisplaySize::Fitted, PlayState::Playing, 20},
        {"a held F11 does it once",
         PlayState::Playing,
         DisplaySize::Fitted,
         false,
         false,
         {.key = Key::F11, .repeated = true},
         true,
         DisplaySize::Fitted,
         PlayState::Playing,
         20},
        {"Ctrl+F11 is left alone",
         PlayState::Playing,
         DisplaySize::Fitted,
         false,
         false,
         {.key = Key::F11, .modified = true},
         false,
         DisplaySize::Fitted,
         PlayState::Playing,
         20},
        {"F11 in full screen leaves", PlayState::Playing, DisplaySize::FullScreen, false, true, f11,
         true, DisplaySize::Fitted, PlayState::Playing, 20},
        {"also while stopped", PlayState::Stopped, DisplaySize::FullScreen, false, true, f11, true,
         DisplaySize::Fitted, PlayState::Stopped, 20},
        {"Space in full screen pauses",
         PlayState::Playing,
         DisplaySize::FullScreen,
         false,
         true,
         {.key = Key::Space},
         true,
         DisplaySize::FullScreen,
         PlayState::Paused,
         20},
        {"Right in full screen seeks",
         PlayState::Paused,
         DisplaySize::FullScreen,
         false,
         true,
         {.key = Key::Right},
         true,
         DisplaySize::FullScreen,
         PlayState::Paused,
         25},
        {"Left in full screen seeks back",
         PlayState::Playing,
         DisplaySize::FullScreen,
         false,
         true,
         {.key = Key::Left},
         true,
         DisplaySize::FullScreen,
         PlayState::Playing,
         15},
        {"a focused slider of the full-screen bar keeps its arrows",
         PlayState::Paused,
         DisplaySize::FullScreen,
         false,
         true,
         {.key = Key::Right, .focusUsesIt = true},
         false,
         DisplaySize::FullScreen,
         PlayState::Paused,
         20},
        {"Esc is the full-screen window's own",
         PlayState::Playing,
         DisplaySize::FullScreen,
         false,
         true,
         {.key = Key::Escape},
         false,
         DisplaySize::FullScreen,
         PlayState::Playing,
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playback h;
        holdAt20(h, "clip.avi", c.state);
        if (c.onTop)
            h.m().alwaysOnTopItem.click();
        h.player.setDisplaySize(c.before);
        const bool used = c.inFullScreen ? playback::answerFullScreenKey(h.m(), c.key)
                                         : h.m().mainForm.userKeyDown(c.key);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(h.player.displaySize(), c.after);
        EXPECT_EQ(h.player.playState(), c.afterState);
        EXPECT_DOUBLE_EQ(h.player.position(), c.position);
    }
}

TEST(PictureDoubleClick, TogglesFullScreenAsTheMenuDoesAndLeavesItWhereTheMenuCannot) {
    struct Case {
        const char* name;
        PlayState state;
        DisplaySize before;
        bool onTop;
        DisplaySize after;
    };
    const std::vector<Case> cases = {
        {"a playing video goes full screen", PlayState::Playing, DisplaySize::Fitted, false,
         DisplaySize::FullScreen},
        {"and back", PlayState::Playing, DisplaySize::FullScreen, false, DisplaySize::Fitted},
        {"nothing playing leaves full screen", PlayState::Stopped, DisplaySize::FullScreen, false,
         DisplaySize::Fitted},
        {"nothing playing enters nothing", PlayState::Stopped, DisplaySize::Fitted, false,
         DisplaySize::Fitted},
        {"on top the menu item is off", PlayState::Playing, DisplaySize::Fitted, true,
         DisplaySize::Fitted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playback h;
        h.track("clip.avi");
        h.m().titleList.setListIndex(0);
        if (c.onTop)
            h.m().alwaysOnTopItem.click();
        h.player.setState(c.state);
        h.player.setDisplaySize(c.before);
        playback::pictureDoubleClicked(h.m());
        EXPECT_EQ(h.player.displaySize(), c.after);
    }
}

} // namespace
