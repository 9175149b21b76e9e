#include "window/player_layout.h"

#include <gtest/gtest.h>

namespace {

using toolkit::WindowState;
using window::Extent;
using window::PlayerLayout;

const PlayerLayout layout;

TEST(PlayerLayout, TheListPanelReservesItsWidthByWindowStateWhileShown) {
    const struct {
        WindowState state;
        bool shown;
        std::int32_t before, after;
    } cases[] = {
        {WindowState::Normal, true, 0, 1800},       {WindowState::Maximized, true, 1800, 1550},
        {WindowState::Minimized, true, 1550, 1550}, {WindowState::Minimized, true, 1800, 1800},
        {WindowState::Normal, false, 1800, 0},      {WindowState::Maximized, false, 1550, 0},
        {WindowState::Minimized, false, 1550, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.state) << " " << c.shown << " " << c.before);
        EXPECT_EQ(layout.listPanelWidth(c.state, c.shown, c.before), c.after);
    }
}

// The normal state: the margin is given back beside a shown panel and taken beside a hidden one,
// and the window around a player is the inverse.
TEST(PlayerLayout, TheNormalPlayerAndTheWindowAroundIt) {
    const struct {
        double window, panel;
        bool shown;
        double player;
    } cases[] = {
        {6000, 1800, true, 4330}, {6000, 0, false, 5870},   {1930, 1800, true, 260},
        {2000, 0, false, 1870},   {1000, 1800, true, -670}, {7000, 1550, false, 5320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window << " " << c.panel << " " << c.shown);
        EXPECT_EQ(layout.normalPlayerWidth(c.window, c.panel, c.shown), c.player);
        EXPECT_EQ(layout.normalWindowWidth(c.player, c.panel, c.shown), c.window);
    }
    EXPECT_EQ(layout.playerHeight(5000), 4300);
    EXPECT_EQ(layout.windowHeight(3600), 4300);
    EXPECT_EQ(layout.playerHeight(500), -200);
}

TEST(PlayerLayout, TheMaximizedPlayerFillsTheWindowButForThePanelTheMarginAndTheAllowance) {
    const struct {
        double width, height, panel;
        Extent player;
    } cases[] = {
        {19200, 10800, 1550, {17460, 10100}},
        {19200, 10800, 0, {19010, 10100}},
        {19200, 10800, 1800, {17210, 10100}}, // shown again, until the next resize brings 1550
        {1500, 600, 1550, {-240, -100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " " << c.panel);
        EXPECT_EQ(layout.maximizedPlayer(c.width, c.height, c.panel), c.player);
    }
    EXPECT_EQ(layout.maximizedPlayerLeft(), 30);
}

TEST(PlayerLayout, MinimumsAndThePlacesBesideThePlayer) {
    EXPECT_EQ(layout.minimumWindowHeight(), 1200);
    // The smallest normal width leaves the player 260 twips beside a shown panel.
    EXPECT_EQ(layout.minimumWindowWidth(), 1930);
    EXPECT_EQ(layout.normalPlayerWidth(layout.minimumWindowWidth(), 1800, true), 260);
    EXPECT_EQ(layout.minimumWindowWidthWithoutList(), 2000);
    EXPECT_EQ(layout.clearButtonLeft(4330), 4368);
    EXPECT_EQ(layout.titleListLeft(4330), 4360);
}

} // namespace

// Auto-resize within the screen's free area (1920 x 1080 pixels less a 32-pixel panel at the
// bottom: 28800 x 15720 twips). The window adds 1670 to the player's width beside a shown list
// (130 beside a hidden one) and 700 to its height, so the picture has 27130 (28670) x 14330 above
// a 690 bar. A picture whose window fits keeps its size; a larger one is scaled down, keeping its
// aspect, by the tighter of the two directions; the bar keeps its height.
TEST(PlayerLayout, AutoResizeScalesALargerPictureDownUntilTheWindowFits) {
    const toolkit::ScreenArea area{0, 0, 28800, 15720};
    const struct {
        const char* what;
        Extent natural;
        double bar, panel;
        bool shown;
        Extent player;
    } cases[] = {
        {"small video as before", {4800, 3600 + 690}, 690, 1800, true, {4800, 4290}},
        {"fits exactly", {27130, 14330 + 690}, 690, 1800, true, {27130, 15020}},
        {"1080p: the height is tighter",
         {28800, 16200 + 690},
         690,
         1800,
         true,
         {28800 * 14330 / 16200.0, 15020}},
        {"1080p beside a hidden list",
         {28800, 16200 + 690},
         690,
         0,
         false,
         {28800 * 14330 / 16200.0, 15020}},
        {"2.39:1 is held by the width",
         {28800, 12060 + 690},
         690,
         1800,
         true,
         {27130, 12060 * 27130 / 28800.0 + 690}},
        {"the same beside a hidden list",
         {28800, 12060 + 690},
         690,
         0,
         false,
         {28670, 12060 * 28670 / 28800.0 + 690}},
        {"2160p", {57600, 32400 + 690}, 690, 1800, true, {57600 * 14330 / 32400.0, 15020}},
        {"no bar", {28800, 16200}, 0, 1800, true, {28800 * 15020 / 16200.0, 15020}},
        // No picture (audio): the bar under nothing keeps its size.
        {"audio", {4800, 690}, 690, 1800, true, {4800, 690}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Extent fitted = layout.playerFittedTo(c.natural, c.bar, area, c.panel, c.shown);
        EXPECT_DOUBLE_EQ(fitted.width, c.player.width);
        EXPECT_DOUBLE_EQ(fitted.height, c.player.height);
        EXPECT_LE(layout.normalWindowWidth(fitted.width, c.panel, c.shown), area.width + 1e-6);
        EXPECT_LE(layout.windowHeight(fitted.height), area.height + 1e-6);
    }
    // An area smaller than the window's own parts leaves the bar alone, never a negative size.
    EXPECT_EQ(layout.playerFittedTo({4800, 4290}, 690, {0, 0, 1000, 1000}, 1800, true),
              (Extent{0, 690}));
}

TEST(PlayerLayout, AWindowPassingTheAreasEdgeIsMovedBackInside) {
    // The free area of a second screen right of the first, below a 450-twip panel.
    const toolkit::ScreenArea area{28800, 450, 19200, 15750};
    const struct {
        window::Place at;
        Extent size;
        window::Place inside;
    } cases[] = {
        {{30000, 1000}, {6000, 4000}, {30000, 1000}},   // inside: stays
        {{45000, 14000}, {6000, 4000}, {42000, 12200}}, // past the right and the bottom
        {{28000, 0}, {6000, 4000}, {28800, 450}},       // past the left and the top
        {{40000, 3000}, {25000, 17000}, {28800, 450}},  // larger than the area: its top-left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.left << "," << c.at.top);
        EXPECT_EQ(layout.placeInside(c.at, c.size, area), c.inside);
    }
}
