/*
 * Sets up a main window record in two passes: the first gives its controls and menus their
 * starting places and contents, the second attaches the functions of the playback, playlist, shell
 * and ui code to their events. After that, control flows from an event through a small wrapper,
 * which tests the ended flag, into the bound function, with the record as its first argument. The
 * wrappers and menus refer back into the record, so it must stay at one address for its whole
 * life.
 */
#include "ui/main_window.h"

#include "playback/display_modes.h"
#include "playback/player_input.h"
#include "playback/track_advance.h"
#include "playback/track_start.h"
#include "playback/window_layout.h"
#include "playlist/file_drop.h"
#include "playlist/list_files.h"
#include "playlist/list_model.h"
#include "shell/media_controls.h"
#include "shell/poll_loop.h"
#include "shell/startup.h"
#include "shell/tray_icon.h"
#include "ui/about_box.h"

namespace ui {

namespace {

using window::MainWindow;

void design(MainWindow& m) {
    // The client area is 7155 x 4095 at 165, 450; start-up replaces it.
    m.mainForm.setCaption("Pelumo");
    // Turns the client's top and height into outer ones: the top becomes 450 - 690 = -240 and the
    // height 4095 + 690 + 60 = 4845, so the client area still begins at 450.
    m.mainForm.design(165, 450 - 690, 7275, 4095 + 690 + 60);
    m.mainForm.keyPreview = true;
    m.player.move(0, 0, 5430, 4095);
    // The button and the title list share the strip right of the player, which ends at 5430; their
    // right edges, 7125 and 7110, stay within the client width of 7155.
    m.clearButton.design(5460, 0, 1665, 195);
    m.titleList.design(5490, 210, 1620, 4020);
    m.pathList.design(5490, 2940, 2175, 3660, false);
    m.trayHost.design(5790, 720, 480, 480, false);
    m.trayHost.setPicture(toolkit::Picture::DiscMirrored);

    // The menus hold pointers to items that are members of the same record, so they own nothing.
    m.fileMenu.items = {&m.addListItem, &m.openListItem, &m.saveListItem};
    m.settingsMenu.items = {&m.controlBarItem, &m.listPanelItem, &m.alwaysOnTopItem,
                            &m.randomPlayItem, &m.autoResizeItem};
    m.trayMenu.items = {&m.trayAddListItem, &m.trayOpenListItem, &m.traySaveListItem,
                        &m.traySeparator1,  &m.trayNextItem,     &m.trayShowHideItem,
                        &m.traySeparator2,  &m.trayAboutItem,    &m.trayExitItem};
    m.mainForm.menus = {&m.fileMenu, &m.settingsMenu, &m.fullScreenItem,
                        &m.nextItem, &m.aboutItem,    &m.trayMenu};
}

// Which handler each event runs. Every handler takes the main window; nothing runs once the
// program has ended (a handler with an answer, such as whether a key was used, then answers no).
void bindEvents(MainWindow& m) {
    // The wrapper keeps the record by reference and the handler by value; generic arguments let
    // one wrapper fit events of different signatures.
    auto on = [&m](auto handler) {
        return [&m, handler](auto&&... args) {
            using Answer = decltype(handler(m, std::forward<decltype(args)>(args)...));
            // The flag is read at each event, not at binding. Answer() gives false for a bool,
            // zero for a number and nothing for a void handler, so both returns have one type.
            if (m.ended)
                return Answer();
            return handler(m, std::forward<decltype(args)>(args)...);
        };
    };

    m.mainForm.onLoad = on(shell::startUp);
    m.mainForm.onUnload = on(shell::closeMainWindow);
    m.mainForm.onResize = on(playback::layOutOnResize);
    m.mainForm.onKeyDown = on(shell::answerMainWindowKey);

    m.clearButton.onClick = on(playlist::clearPlaylist);
    m.titleList.onClick = on(playback::startSelectedTrack);
    m.titleList.onMouseDown = on(playlist::removeOnShiftClick);
    m.titleList.onDragOver = on(playlist::acceptFileDrag);
    m.titleList.onDragDrop = on(playlist::dropFiles);
    m.trayHost.onTrayClick = on(shell::onTrayClick);
    m.pollTimer.onTimer = on(shell::pollTick);
    m.blinkTimer.onTimer = on(shell::turnTrayDisc);

    m.addListItem.onClick = on(playlist::addListFromFile);
    m.openListItem.onClick = on(playlist::replaceListFromFile);
    m.saveListItem.onClick = on(playlist::saveDefaultList);
    m.controlBarItem.onClick = on(playback::toggleControlBar);
    m.listPanelItem.onClick = on(playback::toggleListPanel);
    m.alwaysOnTopItem.onClick = on(playback::toggleAlwaysOnTop);
    m.randomPlayItem.onClick = on(playback::toggleRandomPlay);
    m.autoResizeItem.onClick = on(playback::toggleAutoResize);
    m.fullScreenItem.onClick = on(playback::toggleFullScreen);
    m.nextItem.onClick = on(playback::requestNextTrack);
    m.aboutItem.onClick = on(showAboutBox);

    // The tray popup's forwarding items run their twins' handlers.
    m.trayAddListItem.onClick = on(playlist::addListFromFile);
    m.trayOpenListItem.onClick = on(playlist::replaceListFromFile);
    m.traySaveListItem.onClick = on(playlist::saveDefaultList);
    m.trayNextItem.onClick = on(playback::requestNextTrack);
    m.trayShowHideItem.onClick = on(shell::showOrHideWindow);
    m.trayAboutItem.onClick = on(showAboutBox);
    m.trayExitItem.onClick = on(shell::exitFromTray);
}

} // namespace

// The design comes first, while this code has bound no handler that its size changes could run.
void buildMainWindow(MainWindow& m) {
    design(m);
    bindEvents(m);
}

// Returning the unique_ptr hands over ownership without moving the record, so the captured
// references stay valid. The player and the services are held by reference and must outlive it.
std::unique_ptr<MainWindow> makeMainWindow(window::Services services, player::MediaPlayer& player) {
    auto m = std::make_unique<MainWindow>(services, player);
    buildMainWindow(*m);
    return m;
}

} // namespace ui
