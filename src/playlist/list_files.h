#pragma once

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

// Click of hia (and aaa0): add the items of a chosen list file.
void hia_Click(ui::MainWindow& m);
// Click of open (and aaa3): replace the playlist by a chosen list file.
void open_Click(ui::MainWindow& m);
// Click of hozon (and aaa4, and OK in the close prompt): write the playlist to Plist.m3u.
void hozon_Click(ui::MainWindow& m);
// Part of openf: create Plist.m3u when missing, then load it.
void loadDefaultList(ui::MainWindow& m);

} // namespace playlist
