#include "playback/track_advance.h"

#include "ui/main_window.h"

namespace playback {

void ddr(ui::MainWindow&) {}

void nextf_Click(ui::MainWindow&) {}

void rand_Click(ui::MainWindow&) {}

} // namespace playback
