#pragma once

#include <string>

namespace ui {

class MainWindow;

// Fills trayData for the add: the window's icon, the window caption as the tip.
void trayAdd(MainWindow& m);
// Removes the icon with the stored record.
void trayDelete(MainWindow& m);
// Tick of Timer2 (every 300 ms while playing): the disc turns.
void Timer2_Timer(MainWindow& m);
// MouseMove of picResult: the tray callback, with the mouse message number as x.
void picResult_MouseMove(MainWindow& m, int button, int shift, double x, double y);
// Show or hide the main window (left button on the icon, and aaa5).
void showHide(MainWindow& m);
// The 64-unit tip field: the caption, a NUL, space fill; a caption too long is cut to fit.
std::u16string tipField(const std::string& caption);

} // namespace ui
