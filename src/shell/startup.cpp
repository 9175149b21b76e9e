#include "shell/startup.h"

#include <cmath>

#include "playback/display_modes.h"
#include "playback/track_advance.h"
#include "playback/window_layout.h"
#include "playlist/list_files.h"
#include "shell/settings_file.h"
#include "shell/tray_icon.h"
#include "shell/volume_file.h"
#include "toolkit/failure.h"
#include "window/layout_metrics.h"
#include "window/main_window.h"

namespace shell {

namespace {

// Writes set.ini on the way out. When it cannot be written the previous file stays as it was and
// one line on the error output says so: the end never waits for an answer, since a session that
// ends (its signal, or its closing of the windows) has no one to give it, and a home that cannot
// be written would ask at every end.
void writeSettingsOrTell(window::MainWindow& m, bool clamp) {
    try {
        writeSettings(m, clamp);
    } catch (const toolkit::Failure& failure) {
        m.services.desktop.reportProblem(std::string("the settings were not saved (") +
                                         failure.what() + ")");
    }
}

// The tray icon goes before the end, and the end comes whatever the tray call does.
void removeTrayAndEnd(window::MainWindow& m) {
    try {
        shell::removeTrayIcon(m);
    } catch (const toolkit::Failure&) {
    }
    m.endProgram();
}

} // namespace

void startUp(window::MainWindow& m) {
    if (m.services.desktop.previousInstance()) {
        m.endProgram();
        return;
    }
    m.trayMenu.setVisible(false);
    ensureSettingsFile(m);
    restoreVolume(m);
    shell::addTrayIcon(m);
    m.state.mainWindowHandle = m.mainForm.handle();
    m.services.random.seedFromClock();
    readStoredPosition(m);
    m.titleList.dropMode = toolkit::DropMode::Files;
    m.player.move(10, 8);
    m.titleList.setWidth(window::listPanelMaximizedWidth);
    m.shared.listPanelWidth = static_cast<std::int32_t>(std::nearbyint(m.titleList.width()));
    m.clearButton.setWidth(m.shared.listPanelWidth - 50);
    m.mainForm.setHeight(m.layout.windowHeight(m.player.height()));
    m.advanceQueue.seed(window::AdvanceQueue::pendingFromStartUp);
    applyStoredOptionsAndLoadList(m);
    // The second settings read yields to the event loop; an exit taken there has ended the
    // program, and the window must not be shown after it.
    if (m.ended)
        return;
    playback::showWithFirstGeometry(m);
}

// Guarded: the toggles that change the window's size (their resize handler places the player)
// and the window's size itself can fail. The settings read and the list load skip their own
// failures; the rest cannot fail.
void applyStoredOptionsAndLoadList(window::MainWindow& m) {
    toolkit::SkipFailures guard;
    readStoredFlags(m);
    if (m.ended)
        return;
    // The menu items start as designed, so one run of a toggle gives the stored option.
    const window::StoredFlags& flags = m.state.storedFlags;
    if (flags.controlBarHidden == 1)
        guard.run([&] { playback::toggleControlBar(m); });
    if (flags.listPanelHidden == 1)
        guard.run([&] { playback::toggleListPanel(m); });
    if (flags.alwaysOnTop == 1)
        playback::toggleAlwaysOnTop(m);
    if (flags.randomOff == 1)
        playback::toggleRandomPlay(m);
    m.state.controlBarHidden = !m.controlBarItem.checked();
    playlist::loadDefaultList(m);
    // The width around the player as for a hidden list panel, whatever the panel.
    guard.run([&] {
        m.mainForm.setWidth(m.layout.normalWindowWidth(m.player.width(), m.shared.listPanelWidth,
                                                       /*listShown=*/false));
    });
    guard.run([&] { m.mainForm.setHeight(m.layout.windowHeight(m.player.height())); });
}

void closeMainWindow(window::MainWindow& m) {
    if (m.state.playlistModified) {
        const toolkit::MsgAnswer answer = m.services.desktop.messageBox(
            {.text = "リストに変更がありますPlist.m3uに上書き保存しますか？",
             .title = "確認",
             .icon = toolkit::MsgIcon::None,
             .buttons = toolkit::MsgButtons::OkCancel,
             .defaultButton = 0});
        // Ticks and the tray popup go on while the prompt is open; its exit may have ended the
        // program already.
        if (m.ended)
            return;
        if (answer == toolkit::MsgAnswer::Ok) {
            // The save reports its own failure; the closing goes on either way.
            try {
                playlist::saveDefaultList(m);
            } catch (const toolkit::Failure&) {
            }
        }
    }
    writeSettingsOrTell(m, true);
    saveVolume(m);
    removeTrayAndEnd(m);
}

void exitFromTray(window::MainWindow& m) {
    writeSettingsOrTell(m, false);
    saveVolume(m);
    removeTrayAndEnd(m);
}

} // namespace shell
