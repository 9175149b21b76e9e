#pragma once

#include "toolkit/list_box.h"

namespace ui {
class MainWindow;
}

namespace playlist {

// Drag-over of List1: copy is the only effect granted, and only for file lists.
void List1_OLEDragOver(ui::MainWindow& m, toolkit::DropData& data, int& effect, int button,
                       int shift, double x, double y, int state);
// Drop on List1: appends media files and the items of list files, then starts playback through
// the advance step when nothing is open in the player.
void List1_OLEDragDrop(ui::MainWindow& m, toolkit::DropData& data, int& effect, int button,
                       int shift, double x, double y);

} // namespace playlist
