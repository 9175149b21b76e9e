#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "playback/window_layout.h"
#include "playback_fixture.h"

namespace {

using playback_test::Playback;

// Every resize event with the window size it saw on entry.
struct ResizeLog {
    std::vector<std::pair<double, double>> sizes;
    explicit ResizeLog(ui::MainWindow &m) {
        auto inner = m.Form1.onResize;
        m.Form1.onResize = [this, &m, inner] {
            sizes.emplace_back(m.Form1.width(), m.Form1.height());
            inner();
        };
    }
};

TEST(WindowLayout, ResizeDoesNothingWhileTheControlBarIsHidden) {
    Playback h;
    auto &m = h.m();
    m.st.controlsHidden = 1;
    m.st.layoutReady = 1;
    m.pv.listPanelWidth = 1234;
    h.player.calls.clear();
    m.Form1.userResized(900, 500);
    EXPECT_EQ(m.Form1.width(), 900);
    EXPECT_EQ(m.Form1.height(), 500);
    EXPECT_EQ(m.pv.listPanelWidth, 1234);
    EXPECT_TRUE(h.player.calls.empty());
}

TEST(WindowLayout, ResizeLeavesThePlayerAloneUntilTheLayoutIsReady) {
    Playback h;
    auto &m = h.m();
    m.pv.listPanelWidth = 1234;
    h.player.calls.clear();
    m.Form1.userResized(8000, 6000);
    EXPECT_EQ(m.pv.listPanelWidth, 1800);
    EXPECT_TRUE(h.player.calls.empty());
}

TEST(WindowLayout, MinimumSizeIsEnforcedByNestedResizes) {
    for (const bool listShown : {true, false}) {
        SCOPED_TRACE(listShown ? "list shown" : "list hidden");
        Playback h;
        auto &m = h.m();
        m.lis.setChecked(listShown);
        m.st.layoutReady = 1;
        ResizeLog log(m);
        m.Form1.userResized(1000, 1000);
        // The height correction raises a resize, inside which the width is corrected.
        EXPECT_EQ(log.sizes, (std::vector<std::pair<double, double>>{
                                 {1000, 1000}, {1000, 1200}, {1930, 1200}}));
        EXPECT_EQ(m.Form1.width(), 1930);
        EXPECT_EQ(m.Form1.height(), 1200);
        EXPECT_EQ(h.player.width(), listShown ? 260 : 1800);
        EXPECT_EQ(h.player.height(), 500);
    }
}

TEST(WindowLayout, ListPanelWidthFollowsWindowStateAndList) {
    struct Case {
        int state;
        bool listShown;
        int expect;
    };
    for (const Case c : {Case{toolkit::Normal, true, 1800}, Case{toolkit::Maximized, true, 1550},
                         Case{toolkit::Minimized, true, 1234}, Case{toolkit::Normal, false, 0},
                         Case{toolkit::Maximized, false, 0}, Case{toolkit::Minimized, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << " list " << c.listShown);
        Playback h;
        auto &m = h.m();
        m.lis.setChecked(c.listShown);
        m.pv.listPanelWidth = 1234;
        m.Form1.setWindowState(c.state);
        EXPECT_EQ(m.pv.listPanelWidth, c.expect);
    }
}

TEST(WindowLayout, NormalLayoutFillsTheWindowHeightWhenTheBarIsHidden) {
    for (const bool barShown : {true, false}) {
        Playback h;
        auto &m = h.m();
        m.st.layoutReady = 1;
        m.cot.setChecked(barShown);
        h.player.move(10, 8, 100, 100);
        m.Form1.userResized(7000, 6000);
        EXPECT_EQ(h.player.width(), 7000 - 1800 + 130);
        EXPECT_EQ(h.player.height(), barShown ? 5300 : 6000);
        EXPECT_EQ(h.player.left(), 0);
        EXPECT_EQ(h.player.top(), 8);
    }
}

TEST(WindowLayout, MaximizedLayoutAndBackToNormal) {
    Playback h;
    auto &m = h.m();
    m.st.layoutReady = 1;
    h.player.move(10, 8, 100, 100);
    m.Form1.design(0, 0, 9000, 7000);
    m.Form1.setWindowState(toolkit::Maximized);
    EXPECT_EQ(m.pv.listPanelWidth, 1550);
    EXPECT_EQ(h.player.left(), 30);
    EXPECT_EQ(h.player.top(), 8);
    EXPECT_EQ(h.player.width(), 9000 - 1550 - 190);
    EXPECT_EQ(h.player.height(), 7000 - 700);
    m.Form1.setWindowState(toolkit::Normal);
    EXPECT_EQ(m.pv.listPanelWidth, 1800);
    EXPECT_EQ(h.player.left(), 0);
    EXPECT_EQ(h.player.width(), 9000 - 1800 + 130);
}

TEST(WindowLayout, ListToggleInTheNormalStateMovesTheWindowEdgeAndKeepsThePlayer) {
    Playback h;
    auto &m = h.m();
    m.st.layoutReady = 1;
    m.Form1.userResized(6000, 5000);
    ASSERT_EQ(h.player.width(), 4330);

    m.lis.click();
    EXPECT_FALSE(m.lis.checked());
    EXPECT_EQ(m.st.settingFlags[1], 1);
    EXPECT_EQ(m.st.listHidden, 1);
    EXPECT_EQ(m.pv.listPanelWidth, 0);
    EXPECT_FALSE(m.List1.visible());
    EXPECT_FALSE(m.en.visible());
    EXPECT_EQ(m.Form1.width(), 4330 + 130);
    EXPECT_EQ(h.player.width(), 4330);

    m.lis.click();
    EXPECT_TRUE(m.lis.checked());
    EXPECT_EQ(m.st.settingFlags[1], 0);
    EXPECT_EQ(m.st.listHidden, 0);
    EXPECT_EQ(m.pv.listPanelWidth, 1800);
    EXPECT_TRUE(m.List1.visible());
    EXPECT_TRUE(m.en.visible());
    EXPECT_EQ(m.Form1.width(), 4330 + 1670);
    EXPECT_EQ(h.player.width(), 4330);
}

TEST(WindowLayout, ListToggleWhileMaximizedWidensThePlayerAndShowingChangesOnlyThePanel) {
    Playback h;
    auto &m = h.m();
    m.Form1.design(0, 0, 9000, 7000);
    m.Form1.setWindowState(toolkit::Maximized);
    m.lis.click();
    EXPECT_EQ(h.player.width(), 9000 - 190);
    EXPECT_EQ(m.Form1.width(), 9000);
    ResizeLog log(m);
    m.lis.click();
    EXPECT_EQ(m.pv.listPanelWidth, 1800);
    EXPECT_EQ(h.player.width(), 9000 - 190);
    EXPECT_TRUE(log.sizes.empty());
}

TEST(WindowLayout, GeometryStepGivesTheFirstShape) {
    Playback h;
    auto &m = h.m();
    m.Form1.hide();
    m.st.playIndex = 0;
    m.st.requestIndex = 1;
    ResizeLog log(m);
    playback::geo(m);
    EXPECT_TRUE(m.Form1.visible());
    EXPECT_EQ(log.sizes, (std::vector<std::pair<double, double>>{{6000, 5000}}));
    EXPECT_EQ(m.Form1.width(), 6000);
    EXPECT_EQ(h.player.width(), 6000 - 1800 + 130);
    EXPECT_EQ(m.en.left(), 4330 + 38);
    EXPECT_EQ(m.en.top(), 0);
    EXPECT_EQ(m.List1.left(), 4330 + 30);
    EXPECT_EQ(m.List1.top(), m.en.height());
    EXPECT_EQ(m.st.requestIndex, 4);
}

} // namespace
