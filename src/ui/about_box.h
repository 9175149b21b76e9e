#pragma once

namespace window {
class MainWindow;
}

namespace ui {

// The About command (menu bar and tray popup): loads the about box, places it at the main
// window's corner and shows it.
void showAboutBox(window::MainWindow& m);
// The about box's "閉じる".
void closeAboutBox(window::MainWindow& m);

} // namespace ui
