#pragma once

#include <optional>
#include <string>

namespace player::mpv {

// The absolute form of a path given to the player, taken as a local file path and nothing else:
// relative paths are resolved against the current folder, so that "http://host/x", "-v" or
// "av://lavfi:..." name files in it. nullopt unless it names an existing regular file (a folder,
// a device or a pipe never opens).
std::optional<std::string> localMediaPath(const std::string& path);

} // namespace player::mpv
