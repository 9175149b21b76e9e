#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace window {
class MainWindow;
}

namespace playlist {

// Lets the user pick a list file name in the save dialog, forcing ".m3u" and asking before an
// existing file is taken. Returns the name, or the empty text when cancelled. No command calls it.
std::string chooseSaveAsName(window::MainWindow& m);
// Writes nothing; tells the user that the save may have failed when the last save dialog's filter
// index is not 1 to 3.
void warnOnUnknownSaveFilter(window::MainWindow& m);
// The text cut before its first "." ("a.b.mp3" gives "a"), or whole when it holds none.
std::string cutAtFirstDot(std::string_view text);

} // namespace playlist
