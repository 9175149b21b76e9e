#pragma once

namespace window {
class MainWindow;
}

namespace playback {

// A row of the title list selected (by the user or by code): starts its track (guarded mode).
void startSelectedTrack(window::MainWindow& m);

} // namespace playback
