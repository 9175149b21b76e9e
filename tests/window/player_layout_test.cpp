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
