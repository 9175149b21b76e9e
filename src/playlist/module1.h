#pragma once

#include <string>
#include <string_view>

namespace playlist {

// The extension cut: the text cut before its first ".", or whole when it holds none.
std::string cutExtension(std::string_view text);

} // namespace playlist
