#include "playlist/save_as.h"

#include "ui/main_window.h"

namespace playlist {

std::string fGetSaveFileName(ui::MainWindow&) { return {}; }

std::int16_t SaveToFile(ui::MainWindow&, std::string&) { return 0; }

} // namespace playlist
