#include "ui/about_box.h"

#include "ui/main_window.h"

namespace ui {

void about_Click(MainWindow&) {}

void cmdOK_Click(MainWindow&) {}

} // namespace ui
