/*
 * Sorts files into video, audio and list files by extension alone: a path is cut to its file name,
 * the text after the last dot is lower-cased and looked up in one table, and an extension not
 * found there gives None.
 */
#include "player/media_kinds.h"

#include <array>
#include <utility>

namespace player {

namespace {

// Keep the count equal to the rows: a spare slot would hold an empty extension and match a name
// without a dot.
constexpr std::array<std::pair<std::string_view, MediaKind>, 7> kinds = {{
    {"mpeg", MediaKind::Video},
    {"mpg", MediaKind::Video},
    {"avi", MediaKind::Video},
    {"wav", MediaKind::Audio},
    {"mid", MediaKind::Audio},
    {"mp3", MediaKind::Audio},
    {"m3u", MediaKind::ListFile},
}};

// The extensions are ASCII, so ASCII lower-casing decides every match.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

MediaKind mediaKindOfExtension(std::string_view extension) {
    const std::string lower = lowerAscii(extension);
    for (const auto& [ext, kind] : kinds)
        if (lower == ext)
            return kind;
    return MediaKind::None;
}

std::string extensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : lowerAscii(name.substr(dot + 1));
}

MediaKind mediaKindOfPath(std::string_view path) {
    // C:\clips.v1\Song.AVI is cut to Song.AVI and gives Video; /clips.avi/readme is cut to readme,
    // which has no dot, and gives None.
    const std::size_t separator = path.find_last_of("/\\:");
    const std::string_view file =
        separator == std::string_view::npos ? path : path.substr(separator + 1);
    if (file.find('.') == std::string_view::npos)
        return MediaKind::None;
    return mediaKindOfExtension(extensionOf(file));
}

} // namespace player
