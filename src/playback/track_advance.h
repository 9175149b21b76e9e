#pragma once

namespace window {
class MainWindow;
}

namespace playback {

// The advance step: serves a pending advance request by selecting the next row.
void serveAdvanceRequest(window::MainWindow& m);
// The next command (menu bar and tray popup): raises an advance request.
void requestNextTrack(window::MainWindow& m);
// The random-play command: random play on and off.
void toggleRandomPlay(window::MainWindow& m);

} // namespace playback
