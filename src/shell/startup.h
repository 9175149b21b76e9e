#pragma once

namespace window {
class MainWindow;
}

namespace shell {

// Start-up, in order, when the main window loads.
void startUp(window::MainWindow& m);
// Reads and applies the stored options and loads the default list (guarded mode).
void applyStoredOptionsAndLoadList(window::MainWindow& m);
// The main window closing: the save prompt, the settings write with clamping, the tray delete, the
// end.
void closeMainWindow(window::MainWindow& m);
// The tray popup's exit item: the settings write without clamping, the tray delete, the
// end, with no prompt.
void exitFromTray(window::MainWindow& m);

} // namespace shell
