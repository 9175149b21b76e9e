#include "playback/display_modes.h"

#include "toolkit/form.h"
#include "window/layout_metrics.h"
#include "window/main_window.h"

namespace playback {

// The check mark changes before the window height, so the resize handler that the height
// assignment runs already sees the bar as hidden (or shown); controlBarHidden changes only after
// it, so when hiding, that nested resize still lays the player out, and when showing, it does
// nothing. In the minimized and maximized states controlBarHidden keeps its value.
void toggleControlBar(window::MainWindow& m) {
    if (m.controlBarItem.checked()) {
        m.state.storedFlags.controlBarHidden = 1;
        m.player.setControlBarShown(false);
        m.controlBarItem.setChecked(false);
        if (m.mainForm.windowState() == toolkit::WindowState::Normal) {
            m.mainForm.setHeight(m.layout.windowHeight(m.player.height()));
            m.player.setHeight(m.mainForm.height());
            m.state.controlBarHidden = true;
        }
    } else {
        m.state.storedFlags.controlBarHidden = 0;
        m.player.setControlBarShown(true);
        m.controlBarItem.setChecked(true);
        if (m.mainForm.windowState() == toolkit::WindowState::Normal) {
            m.mainForm.setHeight(m.layout.windowHeight(m.player.height()));
            m.state.controlBarHidden = false;
        }
    }
}

void toggleFullScreen(window::MainWindow& m) {
    if (player::isPlayingOrPaused(m.player.playState())) {
        m.player.setDisplaySize(m.player.displaySize() == player::DisplaySize::FullScreen
                                    ? player::DisplaySize::Fitted
                                    : player::DisplaySize::FullScreen);
    }
}

// Esc only enters full screen, and not while the window is (or is stored as) always on top.
void escEntersFullScreen(window::MainWindow& m) {
    const bool active = player::isPlayingOrPaused(m.player.playState());
    const bool notFull = m.player.displaySize() != player::DisplaySize::FullScreen;
    const bool notOnTop = m.state.storedFlags.alwaysOnTop == 0;
    if (active && notFull && notOnTop)
        m.player.setDisplaySize(player::DisplaySize::FullScreen);
}

void toggleAlwaysOnTop(window::MainWindow& m) {
    if (!m.alwaysOnTopItem.checked()) {
        m.state.storedFlags.alwaysOnTop = 1;
        m.alwaysOnTopItem.setChecked(true);
        m.services.desktop.setTopmost(m.state.mainWindowHandle, true);
        m.fullScreenItem.setEnabled(false);
    } else {
        m.state.storedFlags.alwaysOnTop = 0;
        m.alwaysOnTopItem.setChecked(false);
        m.services.desktop.setTopmost(m.state.mainWindowHandle, false);
        m.fullScreenItem.setEnabled(true);
    }
}

void toggleAutoResize(window::MainWindow& m) {
    m.autoResizeItem.setChecked(!m.autoResizeItem.checked());
}

} // namespace playback
