#pragma once

#include <optional>
#include <string>

namespace player::mpv {

// A file the player may hand to the engine.
struct LocalMedia {
    std::string path;  // absolute
    bool midi = false; // it starts with the standard MIDI header chunk id "MThd"
};

// The absolute form of a path given to the player, taken as a local file path and nothing else:
// relative paths are resolved against the current folder, so that "http://host/x", "-v" or
// "av://lavfi:..." name files in it. nullopt unless it names a regular file: a folder, a device, a
// pipe or a socket never opens, and looking at one does not wait (see
// toolkit::system::RegularFile).
std::optional<LocalMedia> localMedia(const std::string& path);

} // namespace player::mpv
