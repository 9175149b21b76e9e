#pragma once

namespace ui {
class MainWindow;
}

namespace shell {

// Tick of Timer1 (every 5 ms, the whole run): the poll loop, in the guarded mode.
void Timer1_Timer(ui::MainWindow& m);

} // namespace shell
