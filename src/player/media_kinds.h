#pragma once

#include <string>
#include <string_view>

namespace player {

// What a file is to the program, by its extension: a sound, a picture with sound, a list of
// files, or nothing it takes.
enum class MediaKind { None, Audio, Video, ListFile };

// The kind that an extension (without its dot, in any case) stands for.
MediaKind mediaKindOfExtension(std::string_view extension);

// The text after the last "." of a name, lower-cased; empty when there is none.
std::string extensionOf(std::string_view name);

// The kind of a path by the extension of its last component.
MediaKind mediaKindOfPath(std::string_view path);

} // namespace player
