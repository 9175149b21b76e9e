#include "playlist/file_drop.h"

#include "ui/main_window.h"

namespace playlist {

void List1_OLEDragOver(ui::MainWindow&, toolkit::DropData&, int&, int, int, double, double, int) {}

void List1_OLEDragDrop(ui::MainWindow&, toolkit::DropData&, int&, int, int, double, double) {}

} // namespace playlist
