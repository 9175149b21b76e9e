#pragma once

#include <string>
#include <vector>

namespace window {
class MainWindow;
}

namespace playlist {

// Files handed to the program from outside (its command line, or a second start forwarding its
// own): appended exactly as a drop of the same files onto titleList appends them, and playback
// starts as such a drop onto an idle player starts it. The paths are absolute; an empty list
// does nothing at all.
void openWith(window::MainWindow& m, const std::vector<std::string>& paths);

} // namespace playlist
