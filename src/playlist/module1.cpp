/*
 * Keeps what precedes the first dot, so ".mp3" gives empty text.
 */
#include "playlist/module1.h"

namespace playlist {

std::string cutExtension(std::string_view text) {
    return std::string(text.substr(0, text.find('.')));
}

} // namespace playlist
