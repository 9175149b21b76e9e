#pragma once

namespace ui {
class MainWindow;
}

namespace playback {

// Click of List1: starts the selected track (guarded mode).
void List1_Click(ui::MainWindow& m);

} // namespace playback
