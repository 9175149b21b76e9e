#include "ui/tray_icon.h"

#include "ui/main_window.h"

namespace ui {

void trayAdd(MainWindow&) {}

void trayDelete(MainWindow&) {}

void Timer2_Timer(MainWindow&) {}

void picResult_MouseMove(MainWindow&, int, int, double, double) {}

void showHide(MainWindow&) {}

std::u16string tipField(const std::string&) { return {}; }

} // namespace ui
