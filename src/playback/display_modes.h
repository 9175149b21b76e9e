#pragma once

namespace ui {
class MainWindow;
}

namespace playback {

// Click of cot: the player's control bar on and off.
void cot_Click(ui::MainWindow& m);
// Click of full: the full-screen switch.
void full_Click(ui::MainWindow& m);
// KeyDown of Form1 (key preview): Esc enters full screen.
void Form_KeyDown(ui::MainWindow& m, int keyCode, int shift);
// Click of zenmen: always on top on and off.
void zenmen_Click(ui::MainWindow& m);
// Click of resi: auto-resize on play on and off.
void resi_Click(ui::MainWindow& m);

} // namespace playback
