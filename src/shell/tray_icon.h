#pragma once

#include <string>

#include "toolkit/services.h"

namespace window {
class MainWindow;
}

namespace shell {

// Puts the icon in the notification area: the disc, with the window caption as the tip.
void addTrayIcon(window::MainWindow& m);
// Takes the icon out of the notification area.
void removeTrayIcon(window::MainWindow& m);
// Tick of the blink timer (every 300 ms while playing): the disc turns.
void turnTrayDisc(window::MainWindow& m);
// A click on the tray icon: the left button shows or hides the window, the right one opens the
// tray popup.
void onTrayClick(window::MainWindow& m, toolkit::TrayClick click);
// Shows or hides the main window (the left button on the icon, and the tray popup's item).
void showOrHideWindow(window::MainWindow& m);
// The tip of the tray icon: the caption, cut after 63 UTF-16 units (before a surrogate pair that
// the cut would split).
std::u16string trayTip(const std::string& caption);

} // namespace shell
