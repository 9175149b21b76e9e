#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/display_modes.h"
#include "playback_fixture.h"

namespace {

using playback_test::Playback;

// What each nested resize saw of the control-bar state.
struct BarSeen {
    bool cotChecked;
    int controlsHidden;
    double windowHeight;
};

void watchResize(ui::MainWindow &m, std::vector<BarSeen> &seen) {
    auto inner = m.Form1.onResize;
    m.Form1.onResize = [&m, &seen, inner] {
        seen.push_back({m.cot.checked(), m.st.controlsHidden, m.Form1.height()});
        inner();
    };
}

// The control-bar switches put, in order.
std::vector<std::string> barCalls(Playback &h) {
    std::vector<std::string> out;
    for (const auto &c : h.player.calls)
        if (c.rfind("controls:", 0) == 0 || c.rfind("position:", 0) == 0)
            out.push_back(c);
    return out;
}

// A laid-out normal window 6000 x 5000 with the player 4330 x 4300, bar shown (690 high).
void laidOut(Playback &h) {
    h.m().st.layoutReady = 1;
    h.player.move(0, 8, 4330, 4300);
    h.m().Form1.userResized(6000, 5000);
    h.player.calls.clear();
}

TEST(DisplayModes, HidingAndShowingTheBarInTheNormalState) {
    Playback h;
    auto &m = h.m();
    laidOut(h);
    std::vector<BarSeen> seen;
    watchResize(m, seen);

    m.cot.click();
    EXPECT_EQ(m.st.settingFlags[0], 1);
    EXPECT_FALSE(m.cot.checked());
    EXPECT_EQ(barCalls(h), (std::vector<std::string>{"controls:0", "position:0"}));
    // Player height without its bar + 700; the player then takes the whole window height.
    EXPECT_EQ(m.Form1.height(), 4300 - 690 + 700);
    EXPECT_EQ(h.player.height(), m.Form1.height());
    EXPECT_EQ(m.st.controlsHidden, 1);
    // The nested resize saw the check mark cleared but the bar not yet counted as hidden.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].cotChecked);
    EXPECT_EQ(seen[0].controlsHidden, 0);

    // Resizing now leaves everything to the poll loop.
    h.player.calls.clear();
    m.Form1.userResized(3000, 800);
    EXPECT_TRUE(h.player.calls.empty());
    EXPECT_EQ(m.Form1.height(), 800);

    seen.clear();
    m.Form1.userResized(6000, 4310);
    seen.clear();
    h.player.calls.clear();
    m.cot.click();
    EXPECT_EQ(m.st.settingFlags[0], 0);
    EXPECT_TRUE(m.cot.checked());
    EXPECT_EQ(barCalls(h), (std::vector<std::string>{"controls:1", "position:1"}));
    EXPECT_EQ(m.Form1.height(), 4310 + 690 + 700);
    EXPECT_EQ(m.st.controlsHidden, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].controlsHidden, 1); // so that resize did nothing
    EXPECT_EQ(h.player.width(), 4330);
}

TEST(DisplayModes, BarToggleOutsideTheNormalStateChangesOnlySwitchesMarkAndFlag) {
    for (const int state : {int(toolkit::Maximized), int(toolkit::Minimized)}) {
        SCOPED_TRACE(state);
        Playback h;
        auto &m = h.m();
        m.Form1.setWindowState(state);
        h.player.calls.clear();
        std::vector<BarSeen> seen;
        watchResize(m, seen);
        const double width = m.Form1.width(), height = m.Form1.height();
        const double left = h.player.left(), playerWidth = h.player.width();

        m.cot.click();
        EXPECT_EQ(barCalls(h), (std::vector<std::string>{"controls:0", "position:0"}));
        EXPECT_FALSE(m.cot.checked());
        EXPECT_EQ(m.st.settingFlags[0], 1);
        EXPECT_EQ(m.st.controlsHidden, 0);
        m.cot.click();
        EXPECT_TRUE(m.cot.checked());
        EXPECT_EQ(m.st.settingFlags[0], 0);
        EXPECT_EQ(m.st.controlsHidden, 0);

        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(m.Form1.width(), width);
        EXPECT_EQ(m.Form1.height(), height);
        EXPECT_EQ(h.player.left(), left);
        EXPECT_EQ(h.player.width(), playerWidth);
    }
}

TEST(DisplayModes, FullScreenSwitchFollowsPlayStateAndDisplaySize) {
    struct Case {
        int playState, displaySize, expect;
    };
    const std::vector<Case> cases = {
        {player::Playing, 3, 4}, {player::Playing, 4, 3}, {player::Playing, 1, 3},
        {player::Paused, 3, 4},  {player::Paused, 4, 3},  {player::Stopped, 4, 4},
        {player::Stopped, 1, 1}, {player::Closed, 3, 3},  {player::Closed, 4, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.playState << " size " << c.displaySize);
        Playback h;
        h.player.setState(c.playState);
        h.player.setDisplaySize(c.displaySize);
        h.player.calls.clear();
        h.m().full.click();
        EXPECT_EQ(h.player.displaySize(), c.expect);
        EXPECT_EQ(h.player.calls.size(), c.expect == c.displaySize ? 0u : 1u);
    }
}

TEST(DisplayModes, EscOnlyEntersFullScreenWhenPlayingAndNotOnTop) {
    struct Case {
        int playState, displaySize, onTopFlag, key;
        bool enters;
    };
    const std::vector<Case> cases = {
        {player::Playing, 4, 0, 27, true},  {player::Paused, 4, 0, 27, true},
        {player::Playing, 1, 0, 27, true},  {player::Stopped, 4, 0, 27, false},
        {player::Closed, 4, 0, 27, false},  {player::Playing, 3, 0, 27, false},
        {player::Playing, 4, 1, 27, false}, {player::Playing, 4, 2, 27, false},
        {player::Playing, 4, 0, 13, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.playState << " size " << c.displaySize
                                          << " flag " << c.onTopFlag << " key " << c.key);
        Playback h;
        h.player.setState(c.playState);
        h.player.setDisplaySize(c.displaySize);
        h.m().st.settingFlags[2] = c.onTopFlag;
        h.player.calls.clear();
        h.m().Form1.userKeyDown(c.key, 0);
        EXPECT_EQ(h.player.displaySize(), c.enters ? 3 : c.displaySize);
        EXPECT_EQ(h.player.calls.size(), c.enters ? 1u : 0u);
    }
}

TEST(DisplayModes, StoredOnTopValueOfTwoBlocksEscUntilTheToggleIsUsed) {
    Playback h;
    auto &m = h.m();
    h.player.setState(player::Playing);
    m.st.settingFlags[2] = 2;
    m.Form1.userKeyDown(27, 0);
    EXPECT_EQ(h.player.displaySize(), 4);
    m.zenmen.click();
    m.zenmen.click();
    EXPECT_EQ(m.st.settingFlags[2], 0);
    m.Form1.userKeyDown(27, 0);
    EXPECT_EQ(h.player.displaySize(), 3);
}

TEST(DisplayModes, AlwaysOnTopDisablesFullScreenAndLeavingItEnablesIt) {
    Playback h;
    auto &m = h.m();
    m.zenmen.click();
    EXPECT_TRUE(m.zenmen.checked());
    EXPECT_EQ(m.st.settingFlags[2], 1);
    EXPECT_FALSE(m.full.enabled());
    m.full.setEnabled(false);
    m.zenmen.click();
    EXPECT_FALSE(m.zenmen.checked());
    EXPECT_EQ(m.st.settingFlags[2], 0);
    EXPECT_TRUE(m.full.enabled());
    EXPECT_EQ(h.desktop.topmostCalls, (std::vector<std::pair<std::int32_t, bool>>{
                                          {ui::Form1Handle, true}, {ui::Form1Handle, false}}));
}

TEST(DisplayModes, AutoResizeToggleFlipsOnlyItsCheckMark) {
    Playback h;
    auto &m = h.m();
    const auto flags = m.st.settingFlags;
    m.resi.click();
    EXPECT_FALSE(m.resi.checked());
    m.resi.click();
    EXPECT_TRUE(m.resi.checked());
    EXPECT_EQ(m.st.settingFlags, flags);
    EXPECT_EQ(h.player.calls.size(), 1u); // the placement of construction only
}

} // namespace
