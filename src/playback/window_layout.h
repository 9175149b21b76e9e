#pragma once

namespace ui {
class MainWindow;
}

namespace playback {

// Resize event of Form1.
void Form_Resize(ui::MainWindow& m);
// The geometry step at the end of start-up (guarded mode).
void geo(ui::MainWindow& m);
// Click of lis: the list panel on and off.
void lis_Click(ui::MainWindow& m);

} // namespace playback
