#pragma once

namespace window {
class MainWindow;
}

namespace playback {

// The advance step: serves a pending advance request by selecting the next row.
void serveAdvanceRequest(window::MainWindow& m);
// Starts this row at once, as the advance step starts the row it chooses: the track start runs
// inside the selection (a row that fails there is removed and the next one tried, as after any
// advance), and every request raised before is served by the row that then plays.
void startRowNow(window::MainWindow& m, int row);
// The next command (menu bar and tray popup): raises an advance request.
void requestNextTrack(window::MainWindow& m);
// The previous track: the row above the selected one in list order, also in random play, the
// first wrapping to the last as the advance wraps the last to the first, and no selection giving
// the last. It starts as a click on that row starts it; an empty list does nothing.
void startPreviousTrack(window::MainWindow& m);
// The random-play command: random play on and off.
void toggleRandomPlay(window::MainWindow& m);

} // namespace playback
