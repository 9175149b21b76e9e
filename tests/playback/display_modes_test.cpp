/*
 * Drives the window's display switches (control bar, full screen, Esc, always on top, auto-resize)
 * through menu clicks, key presses and resizes, then checks what reached the player. Each test
 * builds its own Playback, whose fake player logs the calls put to it, and compares that log with
 * the window's state, its stored flags and the menu marks. Constructing the window already logs
 * one call, so tests that count calls clear the log after their setup and just before the action.
 * The case tables run every row on a new fixture, so no row inherits state from the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/display_modes.h"
#include "playback_fixture.h"

namespace {

constexpr player::DisplaySize FullScreen = player::DisplaySize::FullScreen;
constexpr player::DisplaySize Fitted = player::DisplaySize::Fitted;
// A size the player's own menu may choose, neither full screen nor fitted.
constexpr player::DisplaySize Other = static_cast<player::DisplaySize>(1);

using playback_test::Playback;

// What each nested resize saw of the control-bar state.
struct BarSeen {
    bool cotChecked;
    int controlBarHidden;
    double windowHeight;
};

// Wraps the handler already installed: each resize is recorded first and then passed on to it, so
// an entry shows the state before the handler has acted. The vector is held by reference and must
// outlive any later resize of the form.
void watchResize(window::MainWindow& m, std::vector<BarSeen>& seen) {
    auto inner = m.mainForm.onResize;
    m.mainForm.onResize = [&m, &seen, inner] {
        seen.push_back({m.controlBarItem.checked(), m.state.controlBarHidden, m.mainForm.height()});
        inner();
    };
}

// The control-bar switches put, in order.
std::vector<std::string> barCalls(Playback& h) {
    // rfind with position 0 matches only at the start of the string, so it is a prefix test. Moves
    // and other calls drop out, and a test can compare the switches without listing the layout
    // calls between them.
    std::vector<std::string> out;
    for (const auto& c : h.player.calls)
        if (c.rfind("controls:", 0) == 0 || c.rfind("position:", 0) == 0)
            out.push_back(c);
    return out;
}

// A laid-out normal window 6000 x 5000 with the player 4330 x 4300, bar shown (690 high).
void laidOut(Playback& h) {
    // The click under test computes from the player's height of 4300, not from the window's 5000.
    // The log is cleared last, because the move and the resize are setup.
    h.m().state.playerLayoutEnabled = true;
    h.player.move(0, 8, 4330, 4300);
    h.m().mainForm.userResized(6000, 5000);
    h.player.calls.clear();
}

// Hides the bar and shows it again. The window height is set between clearing the check mark and
// updating state.controlBarHidden, and the nested resize depends on that order: it must still see
// the old value, 0 when hiding and 1 when showing.
TEST(DisplayModes, HidingAndShowingTheBarInTheNormalState) {
    Playback h;
    auto& m = h.m();
    laidOut(h);
    std::vector<BarSeen> seen;
    watchResize(m, seen);

    m.controlBarItem.click();
    EXPECT_EQ(m.state.storedFlags.controlBarHidden, 1);
    EXPECT_FALSE(m.controlBarItem.checked());
    EXPECT_EQ(barCalls(h), (std::vector<std::string>{"controls:0", "position:0"}));
    // Player height without its bar + 700; the player then takes the whole window height.
    EXPECT_EQ(m.mainForm.height(), 4300 - 690 + 700);
    // Both are 4310 here: 4300 less the bar's 690, plus 700.
    EXPECT_EQ(h.player.height(), m.mainForm.height());
    EXPECT_TRUE(m.state.controlBarHidden);
    // The nested resize saw the check mark cleared but the bar not yet counted as hidden.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].cotChecked);
    EXPECT_EQ(seen[0].controlBarHidden, 0);

    // Resizing now leaves everything to the poll loop.
    h.player.calls.clear();
    // With the bar hidden the window keeps the height it is given, even one as small as 800, and
    // nothing is put to the player.
    m.mainForm.userResized(3000, 800);
    EXPECT_TRUE(h.player.calls.empty());
    EXPECT_EQ(m.mainForm.height(), 800);

    seen.clear();
    m.mainForm.userResized(6000, 4310);
    // Drops what the watcher recorded for the resize above, so the single entry expected below can
    // only come from the click.
    seen.clear();
    h.player.calls.clear();
    m.controlBarItem.click();
    EXPECT_EQ(m.state.storedFlags.controlBarHidden, 0);
    EXPECT_TRUE(m.controlBarItem.checked());
    EXPECT_EQ(barCalls(h), (std::vector<std::string>{"controls:1", "position:1"}));
    // 4310 + 690 + 700 = 5700: showing adds the bar's height back and the same 700 on top.
    EXPECT_EQ(m.mainForm.height(), 4310 + 690 + 700);
    EXPECT_FALSE(m.state.controlBarHidden);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].controlBarHidden, 1); // so that resize did nothing
    // Still the width from laidOut: neither the 3000-wide window nor showing the bar changed it.
    EXPECT_EQ(h.player.width(), 4330);
}

TEST(DisplayModes, BarToggleOutsideTheNormalStateChangesOnlySwitchesMarkAndFlag) {
    for (const toolkit::WindowState state :
         {toolkit::WindowState::Maximized, toolkit::WindowState::Minimized}) {
        SCOPED_TRACE(static_cast<int>(state));
        Playback h;
        auto& m = h.m();
        m.mainForm.setWindowState(state);
        h.player.calls.clear();
        std::vector<BarSeen> seen;
        // Installed after the state change, so that only resizes caused by the clicks would be
        // seen.
        watchResize(m, seen);
        const double width = m.mainForm.width(), height = m.mainForm.height();
        const double left = h.player.left(), playerWidth = h.player.width();

        m.controlBarItem.click();
        EXPECT_EQ(barCalls(h), (std::vector<std::string>{"controls:0", "position:0"}));
        EXPECT_FALSE(m.controlBarItem.checked());
        EXPECT_EQ(m.state.storedFlags.controlBarHidden, 1);
        // The stored flag and the live state part here: the choice is stored as 1, yet the bar
        // does not count as hidden, because the layout step was skipped.
        EXPECT_FALSE(m.state.controlBarHidden);
        m.controlBarItem.click();
        EXPECT_TRUE(m.controlBarItem.checked());
        EXPECT_EQ(m.state.storedFlags.controlBarHidden, 0);
        EXPECT_FALSE(m.state.controlBarHidden);

        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(m.mainForm.width(), width);
        EXPECT_EQ(m.mainForm.height(), height);
        EXPECT_EQ(h.player.left(), left);
        EXPECT_EQ(h.player.width(), playerWidth);
    }
}

TEST(DisplayModes, FullScreenSwitchFollowsPlayStateAndDisplaySize) {
    struct Case {
        player::PlayState playState;
        player::DisplaySize displaySize, expect;
    };
    // While playing or paused, full screen goes to fitted and any other size goes to full screen.
    // Stopped or with nothing open, the size stays as it was.
    const std::vector<Case> cases = {
        {player::PlayState::Playing, FullScreen, Fitted},
        {player::PlayState::Playing, Fitted, FullScreen},
        {player::PlayState::Playing, Other, FullScreen},
        {player::PlayState::Paused, FullScreen, Fitted},
        {player::PlayState::Paused, Fitted, FullScreen},
        {player::PlayState::Stopped, Fitted, Fitted},
        {player::PlayState::Stopped, Other, Other},
        {player::PlayState::NothingOpen, FullScreen, FullScreen},
        {player::PlayState::NothingOpen, Fitted, Fitted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << static_cast<int>(c.playState) << " size "
                                          << static_cast<int>(c.displaySize));
        Playback h;
        h.player.setState(c.playState);
        h.player.setDisplaySize(c.displaySize);
        h.player.calls.clear();
        h.m().fullScreenItem.click();
        EXPECT_EQ(h.player.displaySize(), c.expect);
        // A changed size costs exactly one call. An unchanged one must cost none, so writing the
        // same value again would fail too.
        EXPECT_EQ(h.player.calls.size(), c.expect == c.displaySize ? 0u : 1u);
    }
}

// Unlike the menu item, Esc never leaves full screen: in the row that starts there, the size stays
// and no call is made.
TEST(DisplayModes, EscOnlyEntersFullScreenWhenPlayingAndNotOnTop) {
    struct Case {
        player::PlayState playState;
        player::DisplaySize displaySize;
        int onTopFlag;
        toolkit::KeyPress key;
        bool enters;
    };
    const toolkit::KeyPress esc{.key = toolkit::Key::Escape};
    // A modifier held with Esc makes no difference, and an on-top flag of 2 blocks just as 1 does.
    const std::vector<Case> cases = {
        {player::PlayState::Playing, Fitted, 0, esc, true},
        {player::PlayState::Paused, Fitted, 0, esc, true},
        {player::PlayState::Playing, Other, 0, esc, true},
        {player::PlayState::Playing,
         Fitted,
         0,
         {.key = toolkit::Key::Escape, .modified = true},
         true},
        {player::PlayState::Stopped, Fitted, 0, esc, false},
        {player::PlayState::NothingOpen, Fitted, 0, esc, false},
        {player::PlayState::Playing, FullScreen, 0, esc, false},
        {player::PlayState::Playing, Fitted, 1, esc, false},
        {player::PlayState::Playing, Fitted, 2, esc, false},
        {player::PlayState::Paused, Fitted, 0, {.key = toolkit::Key::Space}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << static_cast<int>(c.playState) << " size "
                                          << static_cast<int>(c.displaySize) << " flag "
                                          << c.onTopFlag << " key " << static_cast<int>(c.key.key));
        Playback h;
        h.player.setState(c.playState);
        h.player.setDisplaySize(c.displaySize);
        // Written straight into the state, since clicking the item is not shown to store a 2.
        h.m().state.storedFlags.alwaysOnTop = c.onTopFlag;
        h.player.calls.clear();
        // Esc goes on to the control with the focus whatever it did.
        EXPECT_EQ(h.m().mainForm.userKeyDown(c.key), c.key.key != toolkit::Key::Escape);
        EXPECT_EQ(h.player.displaySize(), c.enters ? FullScreen : c.displaySize);
        EXPECT_EQ(h.player.calls.size(), c.enters ? 1u : 0u);
    }
}

TEST(DisplayModes, StoredOnTopValueOfTwoBlocksEscUntilTheToggleIsUsed) {
    Playback h;
    auto& m = h.m();
    h.player.setState(player::PlayState::Playing);
    m.state.storedFlags.alwaysOnTop = 2;
    m.mainForm.userKeyDown({.key = toolkit::Key::Escape});
    EXPECT_EQ(h.player.displaySize(), Fitted);
    m.alwaysOnTopItem.click();
    // Two clicks end at 0 rather than back at 2, which lets Esc work again.
    m.alwaysOnTopItem.click();
    EXPECT_EQ(m.state.storedFlags.alwaysOnTop, 0);
    m.mainForm.userKeyDown({.key = toolkit::Key::Escape});
    EXPECT_EQ(h.player.displaySize(), FullScreen);
}

TEST(DisplayModes, AlwaysOnTopDisablesFullScreenAndLeavingItEnablesIt) {
    Playback h;
    auto& m = h.m();
    m.alwaysOnTopItem.click();
    EXPECT_TRUE(m.alwaysOnTopItem.checked());
    EXPECT_EQ(m.state.storedFlags.alwaysOnTop, 1);
    EXPECT_FALSE(m.fullScreenItem.enabled());
    // Forces the disabled state even if the check above failed, so the enabled item below must be
    // the second click's doing.
    m.fullScreenItem.setEnabled(false);
    m.alwaysOnTopItem.click();
    EXPECT_FALSE(m.alwaysOnTopItem.checked());
    EXPECT_EQ(m.state.storedFlags.alwaysOnTop, 0);
    EXPECT_TRUE(m.fullScreenItem.enabled());
    EXPECT_EQ(h.desktop.topmostCalls,
              (std::vector<std::pair<std::int32_t, bool>>{{window::MainWindowId, true},
                                                          {window::MainWindowId, false}}));
}

TEST(DisplayModes, AutoResizeToggleFlipsOnlyItsCheckMark) {
    Playback h;
    auto& m = h.m();
    // A copy taken before the clicks, so the comparison below covers all the stored flags at once.
    const auto flags = m.state.storedFlags;
    m.autoResizeItem.click();
    EXPECT_FALSE(m.autoResizeItem.checked());
    m.autoResizeItem.click();
    EXPECT_TRUE(m.autoResizeItem.checked());
    EXPECT_EQ(m.state.storedFlags, flags);
    EXPECT_EQ(h.player.calls.size(), 1u); // the placement of construction only
}

} // namespace
