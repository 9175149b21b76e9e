#pragma once

#include <string>

#include "toolkit/services.h"

namespace ui {
class MainWindow;
}

namespace playlist {

enum class ReadVariant { DefaultList, Add, Open };

// The list reader: every non-empty line becomes an item, its title by the display-title rule with
// lastTitle as the holder; listDirty := 1 (add), 0 (open) or unchanged (default list) before each
// append.
void readList(ui::MainWindow& m, toolkit::LineReader& file, ReadVariant variant);

// The reading loop shared by the list reader and the drop: every non-empty line is appended with
// the title that the display-title rule leaves in 'holder'; before each append listDirty :=
// 'dirty', unless 'dirty' is negative. A line that cannot be read ends the loop with a Failure;
// the items appended before it stay.
void appendLines(ui::MainWindow& m, toolkit::LineReader& file, std::string& holder, int dirty);

// Click of hia (and aaa0): add the items of a chosen list file.
void hia_Click(ui::MainWindow& m);
// Click of open (and aaa3): replace the playlist by a chosen list file.
void open_Click(ui::MainWindow& m);
// Click of hozon (and aaa4, and OK in the close prompt): write the playlist to Plist.m3u. When
// the file cannot be written, the old file stays, the user is told and listDirty stays 1.
void hozon_Click(ui::MainWindow& m);
// Part of openf: create Plist.m3u when missing, then load it.
void loadDefaultList(ui::MainWindow& m);

} // namespace playlist
