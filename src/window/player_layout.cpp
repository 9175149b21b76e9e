/*
 * Computes widths, sizes and places for the main window from the values passed in, and changes no
 * control itself. Fitting shrinks only the picture and leaves the control bar's height alone;
 * placing shifts a window without resizing it.
 */
#include "window/player_layout.h"

#include <algorithm>

namespace window {

std::int32_t PlayerLayout::listPanelWidth(toolkit::WindowState state, bool listShown,
                                          std::int32_t current) const {
    if (!listShown)
        return 0;
    switch (state) {
    case toolkit::WindowState::Normal:
        return static_cast<std::int32_t>(listPanelNormalWidth);
    case toolkit::WindowState::Maximized:
        return static_cast<std::int32_t>(listPanelMaximizedWidth);
    case toolkit::WindowState::Minimized:
        break;
    }
    return current;
}

Extent PlayerLayout::playerFittedTo(Extent natural, double barHeight,
                                    const toolkit::ScreenArea& area, double listPanelWidth,
                                    bool listShown) const {
    const double pictureWidth = natural.width;
    const double pictureHeight = natural.height - barHeight;
    // The largest picture whose window fits, in each direction.
    const double roomWidth = area.width - normalWindowWidth(0, listPanelWidth, listShown);
    const double roomHeight = playerHeight(area.height) - barHeight;
    // The tighter direction wins: a picture of 8000 x 6000 in a room of 4000 x 4500 gets min(0.5,
    // 0.75) = 0.5, and with a bar of 400 the result is 4000 x 3400. Starting at 1 means a small
    // picture is never enlarged.
    double scale = 1;
    if (pictureWidth > roomWidth && pictureWidth > 0)
        scale = std::min(scale, roomWidth / pictureWidth);
    if (pictureHeight > roomHeight && pictureHeight > 0)
        scale = std::min(scale, roomHeight / pictureHeight);
    if (scale >= 1)
        return natural;
    // An area smaller than the window's own parts leaves no picture; the minimums of the resize
    // handler then give the window its least size.
    scale = std::max(scale, 0.0);
    return {pictureWidth * scale, std::max(pictureHeight, 0.0) * scale + barHeight};
}

Place PlayerLayout::placeInside(Place windowPlace, Extent windowSize,
                                const toolkit::ScreenArea& area) const {
    // The start edge is applied last, so it wins for an oversized window: size 1200 in a length of
    // 1000 from 0 gives at most -200, then 0.
    auto inside = [](double at, double size, double start, double length) {
        return std::max(start, std::min(at, start + length - size));
    };
    return {inside(windowPlace.left, windowSize.width, area.left, area.width),
            inside(windowPlace.top, windowSize.height, area.top, area.height)};
}

} // namespace window
