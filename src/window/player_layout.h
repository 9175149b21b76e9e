#pragma once

#include <cstdint>

#include "toolkit/form.h"
#include "toolkit/services.h"
#include "window/layout_metrics.h"

namespace window {

// A size in twips.
struct Extent {
    double width = 0;
    double height = 0;
    bool operator==(const Extent&) const = default;
};

// A place in twips.
struct Place {
    double left = 0;
    double top = 0;
    bool operator==(const Place&) const = default;
};

// The layout rules of the main window: the player's place and size for each window state with the
// list panel shown or hidden, the window's size around a player, the minimums, and the places of
// the "all clear" button and the title list. Plain arithmetic on the figures of layout_metrics.h,
// in twips; the handlers apply the results (every window assignment runs the resize handler), so
// that the rules stand in one place and the orders of the assignments stay the handlers'.
// 'listPanelWidth' is the width reserved for the list panel (0 while it is hidden).
class PlayerLayout {
public:
    // The width reserved for the list panel in a window state: its normal or maximized width
    // while the panel is shown, 0 while it is hidden; a minimized window keeps what it had.
    std::int32_t listPanelWidth(toolkit::WindowState state, bool listShown,
                                std::int32_t current) const;

    // The normal state. The player's width: the window's less the panel, with the margin given
    // back while the panel is shown and taken as well while it is hidden.
    double normalPlayerWidth(double windowWidth, double listPanelWidth, bool listShown) const {
        return listShown ? windowWidth - listPanelWidth + normalMargin
                         : windowWidth - listPanelWidth - normalMargin;
    }
    // The window's width around a player of this width: the inverse of normalPlayerWidth.
    double normalWindowWidth(double playerWidth, double listPanelWidth, bool listShown) const {
        return listShown ? playerWidth + listPanelWidth - normalMargin
                         : playerWidth + listPanelWidth + normalMargin;
    }
    // In every state the window is taller than the player by the allowance.
    double playerHeight(double windowHeight) const { return windowHeight - heightAllowance; }
    double windowHeight(double playerHeight) const { return playerHeight + heightAllowance; }

    // The maximized state: the player fills the window but for the panel, the maximized margin
    // and the allowance.
    Extent maximizedPlayer(double windowWidth, double windowHeight, double listPanelWidth) const {
        return {windowWidth - listPanelWidth - maximizedMargin, playerHeight(windowHeight)};
    }
    // The player's left edge as the resize handler sets it in the maximized state.
    double maximizedPlayerLeft() const { return maximizedLeft; }

    // The least size of a window in the normal state: the height in every case, the width while
    // the control bar is shown (the resize handler keeps it), and the width while the list panel
    // is hidden (the poll loop keeps it, also while the bar is hidden).
    double minimumWindowHeight() const { return minimumHeight; }
    double minimumWindowWidth() const { return normalMargin + listPanelNormalWidth; }
    double minimumWindowWidthWithoutList() const { return minimumWidthWithoutList; }

    // Auto-resize in the normal state: the player's size for new media, given the size it took
    // for them ('natural': its picture above its control bar, 'barHeight' of it) and the screen's
    // area free for windows. Where the window around that player would be wider or taller than
    // the area, the picture is scaled down, keeping its aspect, until the window fits; the bar
    // keeps its height. A player whose window fits keeps its size.
    Extent playerFittedTo(Extent natural, double barHeight, const toolkit::ScreenArea& area,
                          double listPanelWidth, bool listShown) const;
    // Where a window of this outer size and place goes so that it lies inside the area: moved
    // left and up by what it passes the area's right and bottom edges, never past its left and
    // top ones. A window inside stays where it is.
    Place placeInside(Place windowPlace, Extent windowSize, const toolkit::ScreenArea& area) const;

    // The "all clear" button's left and the title list's, right of the player.
    double clearButtonLeft(double playerWidth) const { return playerWidth + clearButtonOffset; }
    double titleListLeft(double playerWidth) const { return playerWidth + titleListOffset; }
};

} // namespace window
