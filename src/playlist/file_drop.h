#pragma once

#include <string>
#include <vector>

#include "toolkit/list_box.h"

namespace window {
class MainWindow;
}

namespace playlist {

// A drag over the title list: copy is the only effect granted, and only for file lists.
void acceptFileDrag(window::MainWindow& m, toolkit::DragEvent& drag);
// A drop on the title list: appends media files and the items of list files, then starts playback
// through the advance step when nothing is open in the player. The effect is left as offered.
void dropFiles(window::MainWindow& m, toolkit::DragEvent& drop);
// What a drop appends: each media file (by its extension) and the items of each list file, in
// order, with their titles; the playlist counts as changed for each file appended.
void appendDroppedFiles(window::MainWindow& m, const std::vector<std::string>& files);

} // namespace playlist
