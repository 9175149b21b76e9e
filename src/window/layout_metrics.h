#pragma once

namespace window {

// Layout figures of the main window, in twips.

// What the window's outer height adds to the player's height: the title bar, the menu bar and
// the frame.
inline constexpr double heightAllowance = 700;
// The gap the width rules keep beside the list panel in the normal and the maximized state.
inline constexpr double normalMargin = 130;
inline constexpr double maximizedMargin = 190;
// The list panel's width while it is shown: in the normal state, and maximized (also the width
// start-up gives the title list).
inline constexpr double listPanelNormalWidth = 1800;
inline constexpr double listPanelMaximizedWidth = 1550;
// The least height of the window in the normal state, and its least width while the list panel
// is hidden.
inline constexpr double minimumHeight = 1200;
inline constexpr double minimumWidthWithoutList = 2000;
// The window's width when it is first shown.
inline constexpr double firstWidth = 6000;
// Where the "all clear" button and the title list stand right of the player.
inline constexpr double clearButtonOffset = 38;
inline constexpr double titleListOffset = 30;
// The player's left edge in the maximized state.
inline constexpr double maximizedLeft = 30;

} // namespace window
