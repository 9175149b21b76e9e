#include "shell/poll_loop.h"

#include "ui/main_window.h"

namespace shell {

void Timer1_Timer(ui::MainWindow&) {}

} // namespace shell
