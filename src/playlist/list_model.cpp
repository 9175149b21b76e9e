#include "playlist/list_model.h"

#include "ui/main_window.h"

namespace playlist {

bool isSeparator(char) { return false; }

bool displayTitle(std::string_view, std::string&) { return false; }

void appendItem(ui::MainWindow&, std::string, std::string) {}

void List1_MouseDown(ui::MainWindow&, int, int, double, double) {}

void en_Click(ui::MainWindow&) {}

} // namespace playlist
