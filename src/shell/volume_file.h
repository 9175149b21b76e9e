#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace window {
class MainWindow;
}

namespace shell {

// The volume and the mute of the player's control bar, kept from one run to the next in a file
// of their own in the user's state folder (window::MainWindow::stateFolder), apart from set.ini.
struct StoredVolume {
    int volume = 100; // 0 to 100
    bool muted = false;
    bool operator==(const StoredVolume&) const = default;
};

// The file's text: "volume=<0..100>" and "muted=<0|1>", one a line.
std::string volumeFileText(const StoredVolume& stored);
// The lines of the file as written by volumeFileText; nothing for anything else (a missing line,
// another line, a number out of range), which then counts as no file at all.
std::optional<StoredVolume> parseVolumeFile(const std::vector<std::string>& lines);

// Start-up: the stored volume and mute onto the player's bar. A file that is missing, cannot be
// read or is garbled leaves the defaults (100, not muted), and nobody is told.
void restoreVolume(window::MainWindow& m);
// The end: the player's volume and mute into the file, written whole and atomically. A file that
// cannot be written is left as it was and one line on the error output says so; the end goes on,
// and nobody is asked.
void saveVolume(window::MainWindow& m);

} // namespace shell
