#include "playlist/list_files.h"

#include "ui/main_window.h"

namespace playlist {

void readList(ui::MainWindow&, toolkit::LineReader&, ReadVariant) {}

void hia_Click(ui::MainWindow&) {}

void open_Click(ui::MainWindow&) {}

void hozon_Click(ui::MainWindow&) {}

void loadDefaultList(ui::MainWindow&) {}

} // namespace playlist
