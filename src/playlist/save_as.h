#pragma once

#include <cstdint>
#include <string>

namespace ui {
class MainWindow;
}

namespace playlist {

// Lets the user pick a list file name in the save dialog, forcing ".m3u" and asking before an
// existing file is taken. Returns the name, or the empty text when cancelled. No command calls it.
std::string fGetSaveFileName(ui::MainWindow& m);
// Writes nothing; reports a possible failure when the last save dialog's filter index is not 1
// to 3. Always returns 0.
std::int16_t SaveToFile(ui::MainWindow& m, std::string& sFileName);

} // namespace playlist
