/*
 * Ties the main window's two timers to the clock service and stops them when the program ends.
 */
#include "window/main_window.h"

namespace window {

MainWindow::MainWindow(Services s, player::MediaPlayer& p) : services(s), player(p) {
    pollTimer.attach(services.clock);
    blinkTimer.attach(services.clock);
}

MainWindow::~MainWindow() {
    pollTimer.detach();
    blinkTimer.detach();
}

void MainWindow::endProgram() {
    // Set first, so that events raised by the calls below reach no bound handler.
    ended = true;
    pollTimer.setEnabled(false);
    blinkTimer.setEnabled(false);
    services.desktop.endProgram();
}

} // namespace window
