#pragma once

#include <string>
#include <string_view>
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

// Whether a drop of this absolute path appends anything: a media file or a list file, by the
// text after its last separator or dot, as the drop reads it.
bool dropTakes(std::string_view path);
// The kinds of file a drop takes, for what the program tells the user.
inline constexpr std::string_view takenKinds = "wav, mid, mp3, mpg, avi, mpeg and m3u";

} // namespace playlist
