#include "playlist/module1.h"

#include "ui/main_window.h"

namespace playlist {

std::string cutExtension(std::string_view t) { return std::string(t); }

} // namespace playlist
