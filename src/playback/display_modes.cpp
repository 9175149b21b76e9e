#include "playback/display_modes.h"

#include "toolkit/form.h"
#include "ui/main_window.h"

namespace playback {

namespace {
constexpr double heightAllowance = 700;
constexpr int escKey = 27;
} // namespace

// The check mark changes before the window height, so the resize handler that the height
// assignment runs already sees the bar as hidden (or shown); controlsHidden changes only after
// it, so when hiding, that nested resize still lays the player out, and when showing, it does
// nothing. In the minimized and maximized states controlsHidden keeps its value.
void cot_Click(ui::MainWindow &m) {
    if (m.cot.checked()) {
        m.st.settingFlags[0] = 1;
        m.viwe.setShowControls(false);
        m.viwe.setShowPositionControls(false);
        m.cot.setChecked(false);
        if (m.Form1.windowState() == toolkit::Normal) {
            m.Form1.setHeight(m.viwe.height() + heightAllowance);
            m.viwe.setHeight(m.Form1.height());
            m.st.controlsHidden = 1;
        }
    } else {
        m.st.settingFlags[0] = 0;
        m.viwe.setShowControls(true);
        m.viwe.setShowPositionControls(true);
        m.cot.setChecked(true);
        if (m.Form1.windowState() == toolkit::Normal) {
            m.Form1.setHeight(m.viwe.height() + heightAllowance);
            m.st.controlsHidden = 0;
        }
    }
}

// The play state is read once for each comparison, both always.
static bool pausedOrPlaying(ui::MainWindow &m) {
    const bool paused = m.viwe.playState() == player::Paused;
    const bool playing = m.viwe.playState() == player::Playing;
    return paused || playing;
}

void full_Click(ui::MainWindow &m) {
    if (pausedOrPlaying(m)) {
        m.viwe.setDisplaySize(m.viwe.displaySize() == player::FullScreen ? player::FitToControl
                                                                         : player::FullScreen);
    }
}

// Esc only enters full screen, and not while the window is (or is stored as) always on top.
void Form_KeyDown(ui::MainWindow &m, int keyCode, int) {
    if (keyCode != escKey)
        return;
    const bool active = pausedOrPlaying(m);
    const bool notFull = m.viwe.displaySize() != player::FullScreen;
    const bool notOnTop = m.st.settingFlags[2] == 0;
    if (active && notFull && notOnTop)
        m.viwe.setDisplaySize(player::FullScreen);
}

void zenmen_Click(ui::MainWindow &m) {
    if (!m.zenmen.checked()) {
        m.st.settingFlags[2] = 1;
        m.zenmen.setChecked(true);
        m.svc.desktop.setTopmost(m.st.mainHwnd, true);
        m.full.setEnabled(false);
    } else {
        m.st.settingFlags[2] = 0;
        m.zenmen.setChecked(false);
        m.svc.desktop.setTopmost(m.st.mainHwnd, false);
        m.full.setEnabled(true);
    }
}

void resi_Click(ui::MainWindow &m) {
    m.resi.setChecked(!m.resi.checked());
}

} // namespace playback
