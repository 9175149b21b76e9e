#include "window/player_layout.h"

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

} // namespace window
