#pragma once

#include <optional>
#include <string>

#include "toolkit/services.h"

namespace window {
class MainWindow;
}

namespace playlist {

enum class ListReadMode { DefaultList, Add, Open };

// The list reader: every non-empty line becomes an item, its title by the display-title rule with
// carriedTitle as the holder; before each append the list counts as modified (add), as saved
// (open) or keeps its mark (default list).
void readList(window::MainWindow& m, toolkit::LineReader& file, ListReadMode variant);

// The reading loop shared by the list reader and the drop: every non-empty line is appended with
// the title that the display-title rule leaves in 'holder'; before each append playlistModified
// takes 'modified', when it holds a value. A line that cannot be read ends the loop with a Failure;
// the items appended before it stay.
void appendLines(window::MainWindow& m, toolkit::LineReader& file, std::string& holder,
                 std::optional<bool> modified);

// The add-list command (menu bar and tray popup): add the items of a chosen list file.
void addListFromFile(window::MainWindow& m);
// The open-list command (menu bar and tray popup): replace the playlist by a chosen list file.
void replaceListFromFile(window::MainWindow& m);
// The save command (menu bar, tray popup, and OK in the close prompt): write the playlist to
// Plist.m3u. When the file cannot be written, the old file stays, the user is told and the list
// stays modified.
void saveDefaultList(window::MainWindow& m);
// Part of applyStoredOptionsAndLoadList: create Plist.m3u when missing, then load it.
void loadDefaultList(window::MainWindow& m);

} // namespace playlist
