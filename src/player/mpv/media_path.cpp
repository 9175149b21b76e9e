#include "player/mpv/media_path.h"

#include <cstring>
#include <filesystem>

#include "toolkit/system/code_page.h"
#include "toolkit/system/regular_file.h"

namespace player::mpv {

std::optional<LocalMedia> localMedia(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return std::nullopt;
    // The engine opens the file by the bytes the system knows it by, which for a name read from
    // a CP932 list or command line are not its UTF-8 text.
    const std::string text = toolkit::system::systemPath(absolute.lexically_normal().string(),
                                                         toolkit::system::systemCodeSet());
    if (!absolute.is_absolute())
        return std::nullopt;
#ifndef _WIN32
    // An absolute path starts with "/", which mpv never reads as a protocol or an option.
    if (text.empty() || text.front() != '/')
        return std::nullopt;
#endif
    auto file = std::make_shared<toolkit::system::RegularFile>(text);
    if (!file->isOpen())
        return std::nullopt;
    char id[4] = {};
    const bool midi =
        file->readAt(id, sizeof id, 0) == sizeof id && std::memcmp(id, "MThd", 4) == 0;
    return LocalMedia{text, midi, std::move(file)};
}

} // namespace player::mpv
