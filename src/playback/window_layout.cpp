#include "playback/window_layout.h"

#include "ui/main_window.h"

namespace playback {

void Form_Resize(ui::MainWindow&) {}

void geo(ui::MainWindow&) {}

void lis_Click(ui::MainWindow&) {}

} // namespace playback
