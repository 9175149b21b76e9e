#pragma once

namespace window {
class MainWindow;
}

namespace playback {

// The control bar command: the player's control bar on and off.
void toggleControlBar(window::MainWindow& m);
// The full-screen command: the full-screen switch.
void toggleFullScreen(window::MainWindow& m);
// Esc in the main window (key preview): enters full screen.
void escEntersFullScreen(window::MainWindow& m);
// The always-on-top command: always on top on and off.
void toggleAlwaysOnTop(window::MainWindow& m);
// The auto-resize command: auto-resize on play on and off.
void toggleAutoResize(window::MainWindow& m);

} // namespace playback
