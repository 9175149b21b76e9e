#include "player/mpv/media_path.h"

#include <filesystem>

namespace player::mpv {

std::optional<std::string> localMediaPath(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return std::nullopt;
    const std::string text = absolute.lexically_normal().string();
    if (!absolute.is_absolute())
        return std::nullopt;
#ifndef _WIN32
    // An absolute path starts with "/", which mpv never reads as a protocol or an option.
    if (text.empty() || text.front() != '/')
        return std::nullopt;
#endif
    if (!std::filesystem::is_regular_file(absolute, ec) || ec)
        return std::nullopt;
    return text;
}

} // namespace player::mpv
