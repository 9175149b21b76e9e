#include "shell/startup.h"

#include "ui/main_window.h"

namespace shell {

void Form_Load(ui::MainWindow&) {}

void openf(ui::MainWindow&) {}

void Form_Unload(ui::MainWindow&) {}

void aaa6_Click(ui::MainWindow&) {}

} // namespace shell
