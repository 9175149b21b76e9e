#pragma once

namespace ui {
class MainWindow;
}

namespace playback {

// The advance step: serves a pending advance request by selecting the next row.
void ddr(ui::MainWindow& m);
// Click of nextf (and aaa1): raises an advance request.
void nextf_Click(ui::MainWindow& m);
// Click of rand: random play on and off.
void rand_Click(ui::MainWindow& m);

} // namespace playback
