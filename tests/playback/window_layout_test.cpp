/*
 * Puts the main window into a given state, resizes it or clicks an item, and checks the list
 * panel's width, the player's rectangle and the window's own size that result. Each test has a
 * Playback of its own, and state that a resize is to read is set before that resize. In the normal
 * state the player is expected to be 1670 narrower than the window with the list shown and 130
 * narrower without it. Maximized, it is narrower by the panel and a further 190. A visible control
 * bar takes 700 off the height in both states.
 */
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
    // Wraps the handler already installed, so the real layout still runs. The new handler holds
    // this object's address, so the log must stay in place for as long as the window can be
    // resized.
    explicit ResizeLog(window::MainWindow& m) {
        auto inner = m.mainForm.onResize;
        m.mainForm.onResize = [this, &m, inner] {
            // Recording before the inner handler runs puts a nested resize after the one that
            // caused it.
            sizes.emplace_back(m.mainForm.width(), m.mainForm.height());
            inner();
        };
    }
};

TEST(WindowLayout, ResizeDoesNothingWhileTheControlBarIsHidden) {
    Playback h;
    auto& m = h.m();
    m.state.controlBarHidden = true;
    m.state.playerLayoutEnabled = true;
    // 1234 is a width no layout here produces, so finding it afterwards proves the panel width was
    // not written.
    m.shared.listPanelWidth = 1234;
    h.player.calls.clear();
    m.mainForm.userResized(900, 500);
    EXPECT_EQ(m.mainForm.width(), 900);
    EXPECT_EQ(m.mainForm.height(), 500);
    EXPECT_EQ(m.shared.listPanelWidth, 1234);
    EXPECT_TRUE(h.player.calls.empty());
}

// The two halves of the layout are gated separately: the panel width is worked out on any such
// resize, while the player gets no call until playerLayoutEnabled is set.
TEST(WindowLayout, ResizeLeavesThePlayerAloneUntilTheLayoutIsReady) {
    Playback h;
    auto& m = h.m();
    m.shared.listPanelWidth = 1234;
    h.player.calls.clear();
    m.mainForm.userResized(8000, 6000);
    EXPECT_EQ(m.shared.listPanelWidth, 1800);
    EXPECT_TRUE(h.player.calls.empty());
}

TEST(WindowLayout, MinimumSizeIsEnforcedByNestedResizes) {
    for (const bool listShown : {true, false}) {
        SCOPED_TRACE(listShown ? "list shown" : "list hidden");
        Playback h;
        auto& m = h.m();
        m.listPanelItem.setChecked(listShown);
        m.state.playerLayoutEnabled = true;
        ResizeLog log(m);
        m.mainForm.userResized(1000, 1000);
        // The height correction raises a resize, inside which the width is corrected.
        EXPECT_EQ(log.sizes, (std::vector<std::pair<double, double>>{
                                 {1000, 1000}, {1000, 1200}, {1930, 1200}}));
        EXPECT_EQ(m.mainForm.width(), 1930);
        EXPECT_EQ(m.mainForm.height(), 1200);
        // The minimum width is the same for both cases, but the player's share differs: 1930 -
        // 1800 + 130 = 260 beside the list, 1930 - 130 = 1800 without it. The height is 1200 - 700
        // = 500.
        EXPECT_EQ(h.player.width(), listShown ? 260 : 1800);
        EXPECT_EQ(h.player.height(), 500);
    }
}

// A hidden list gives 0 in every window state. With the list shown, minimizing keeps the width
// already there, which is why the preset 1234 comes back in that case.
TEST(WindowLayout, ListPanelWidthFollowsWindowStateAndList) {
    struct Case {
        toolkit::WindowState state;
        bool listShown;
        int expect;
    };
    for (const Case c : {Case{toolkit::WindowState::Normal, true, 1800},
                         Case{toolkit::WindowState::Maximized, true, 1550},
                         Case{toolkit::WindowState::Minimized, true, 1234},
                         Case{toolkit::WindowState::Normal, false, 0},
                         Case{toolkit::WindowState::Maximized, false, 0},
                         Case{toolkit::WindowState::Minimized, false, 0}}) {
        SCOPED_TRACE(::testing::Message()
                     << "state " << static_cast<int>(c.state) << " list " << c.listShown);
        Playback h;
        auto& m = h.m();
        m.listPanelItem.setChecked(c.listShown);
        m.shared.listPanelWidth = 1234;
        m.mainForm.setWindowState(c.state);
        EXPECT_EQ(m.shared.listPanelWidth, c.expect);
    }
}

TEST(WindowLayout, NormalLayoutFillsTheWindowHeightWhenTheBarIsHidden) {
    for (const bool barShown : {true, false}) {
        Playback h;
        auto& m = h.m();
        m.state.playerLayoutEnabled = true;
        m.controlBarItem.setChecked(barShown);
        // The odd starting place shows which coordinates the layout sets: left goes from 10 to 0,
        // while top keeps its 8.
        h.player.move(10, 8, 100, 100);
        m.mainForm.userResized(7000, 6000);
        EXPECT_EQ(h.player.width(), 7000 - 1800 + 130);
        EXPECT_EQ(h.player.height(), barShown ? 5300 : 6000);
        EXPECT_EQ(h.player.left(), 0);
        EXPECT_EQ(h.player.top(), 8);
    }
}

TEST(WindowLayout, MaximizedLayoutAndBackToNormal) {
    Playback h;
    auto& m = h.m();
    m.state.playerLayoutEnabled = true;
    h.player.move(10, 8, 100, 100);
    m.mainForm.design(0, 0, 9000, 7000);
    m.mainForm.setWindowState(toolkit::WindowState::Maximized);
    EXPECT_EQ(m.shared.listPanelWidth, 1550);
    EXPECT_EQ(h.player.left(), 30);
    EXPECT_EQ(h.player.top(), 8);
    // 9000 - 1550 - 190 = 7260 while maximized. Back in the normal state the same window gives
    // 9000 - 1800 + 130 = 7330, so both the panel width and the margins depend on the state.
    EXPECT_EQ(h.player.width(), 9000 - 1550 - 190);
    EXPECT_EQ(h.player.height(), 7000 - 700);
    m.mainForm.setWindowState(toolkit::WindowState::Normal);
    EXPECT_EQ(m.shared.listPanelWidth, 1800);
    EXPECT_EQ(h.player.left(), 0);
    EXPECT_EQ(h.player.width(), 9000 - 1800 + 130);
}

TEST(WindowLayout, ListToggleInTheNormalStateMovesTheWindowEdgeAndKeepsThePlayer) {
    Playback h;
    auto& m = h.m();
    m.state.playerLayoutEnabled = true;
    m.mainForm.userResized(6000, 5000);
    // 6000 - 1800 + 130 = 4330; the form widths in the table below are built on this number.
    ASSERT_EQ(h.player.width(), 4330);

    // Each click toggles; the player keeps its width and the window's edge moves.
    const struct {
        const char* what;
        bool shown;
        int panelWidth;
        // Worked out from the player outwards: 4330 + 130 = 4460 without the list, and 4330 + 1670
        // = 6000 with it, which is the width before the first click.
        double formWidth;
    } clicks[] = {
        {"hide", false, 0, 4330 + 130},
        {"show", true, 1800, 4330 + 1670},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        m.listPanelItem.click();
        EXPECT_EQ(m.listPanelItem.checked(), c.shown);
        EXPECT_EQ(m.state.storedFlags.listPanelHidden, c.shown ? 0 : 1);
        EXPECT_EQ(m.state.listPanelHidden, !c.shown);
        EXPECT_EQ(m.shared.listPanelWidth, c.panelWidth);
        EXPECT_EQ(m.titleList.visible(), c.shown);
        EXPECT_EQ(m.clearButton.visible(), c.shown);
        EXPECT_EQ(m.mainForm.width(), c.formWidth);
        EXPECT_EQ(h.player.width(), 4330);
    }
}

// A maximized window keeps its width, so hiding the list gives the room to the player: 9000 - 0 -
// 190 = 8810. Showing it again sets the panel to 1800, not the maximized 1550, and raises no
// resize, so the player stays at 8810.
TEST(WindowLayout, ListToggleWhileMaximizedWidensThePlayerAndShowingChangesOnlyThePanel) {
    Playback h;
    auto& m = h.m();
    m.mainForm.design(0, 0, 9000, 7000);
    m.mainForm.setWindowState(toolkit::WindowState::Maximized);
    m.listPanelItem.click();
    EXPECT_EQ(h.player.width(), 9000 - 190);
    EXPECT_EQ(m.mainForm.width(), 9000);
    ResizeLog log(m);
    m.listPanelItem.click();
    EXPECT_EQ(m.shared.listPanelWidth, 1800);
    EXPECT_EQ(h.player.width(), 9000 - 190);
    EXPECT_TRUE(log.sizes.empty());
}

TEST(WindowLayout, GeometryStepGivesTheFirstShape) {
    Playback h;
    auto& m = h.m();
    m.mainForm.hide();
    // Starting from a known count of 1 makes the final 4 mean that showing the window added three
    // requests.
    m.advanceQueue.restore({.lastAdvancedRow = 0, .advanceRequests = 1});
    ResizeLog log(m);
    playback::showWithFirstGeometry(m);
    EXPECT_TRUE(m.mainForm.visible());
    // One entry means the first shape is set in a single resize, already above the minimum, with
    // no nested corrections.
    EXPECT_EQ(log.sizes, (std::vector<std::pair<double, double>>{{6000, 5000}}));
    EXPECT_EQ(m.mainForm.width(), 6000);
    EXPECT_EQ(h.player.width(), 6000 - 1800 + 130);
    EXPECT_EQ(m.clearButton.left(), 4330 + 38);
    EXPECT_EQ(m.clearButton.top(), 0);
    EXPECT_EQ(m.titleList.left(), 4330 + 30);
    // The list begins where the button ends, so its top follows the button's height rather than a
    // fixed number.
    EXPECT_EQ(m.titleList.top(), m.clearButton.height());
    EXPECT_EQ(m.advanceQueue.requests(), 4);
}

} // namespace
