#include "playback/display_modes.h"

#include "ui/main_window.h"

namespace playback {

void cot_Click(ui::MainWindow&) {}

void full_Click(ui::MainWindow&) {}

void Form_KeyDown(ui::MainWindow&, int, int) {}

void zenmen_Click(ui::MainWindow&) {}

void resi_Click(ui::MainWindow&) {}

} // namespace playback
