#include "playback/track_start.h"

#include "ui/main_window.h"

namespace playback {

void List1_Click(ui::MainWindow&) {}

} // namespace playback
