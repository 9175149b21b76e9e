#pragma once

namespace window {
class MainWindow;
}

namespace shell {

// Tick of the poll timer (every 5 ms, the whole run): the poll loop, in the guarded mode.
void pollTick(window::MainWindow& m);

} // namespace shell
