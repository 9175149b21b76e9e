#pragma once

namespace window {
class MainWindow;
}

namespace playback {

// Runs after every change of the main window's size or state.
void layOutOnResize(window::MainWindow& m);
// The geometry step at the end of start-up (guarded mode).
void showWithFirstGeometry(window::MainWindow& m);
// The list panel command: the list panel on and off.
void toggleListPanel(window::MainWindow& m);

} // namespace playback
