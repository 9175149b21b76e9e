#pragma once

#include <string>
#include <vector>

namespace window {
class MainWindow;
}

namespace playlist {

// Files the user opens with the program from outside: its command line, a second start handing
// over its own (the desktop's "Open with"), or the desktop's media controls (MPRIS OpenUri). They
// are appended as a drop of the same files appends them, and the first row appended starts at
// once, also while another track plays (a drop starts playback only on an idle player). The paths
// are absolute; files that append nothing start nothing.
void openWith(window::MainWindow& m, const std::vector<std::string>& paths);

} // namespace playlist
