#pragma once

#include <string>
#include <string_view>

#include "toolkit/list_box.h"

namespace window {
class MainWindow;
}

namespace playlist {

// True for a character that ends a display title's search: backslash, colon, and on POSIX
// systems the native separator '/'.
bool isTitleSeparator(char c);

// The display-title rule: the text after the last separator of 'text' goes into 'holder'
// (empty when the separator is the last character); a text without a separator leaves 'holder'
// as it was. Returns whether a separator was found.
bool displayTitle(std::string_view text, std::string& holder);

// A mouse press on the title list: Shift alone with the left button removes the selected item.
void removeOnShiftClick(window::MainWindow& m, const toolkit::Pointer& press);
// The "all clear" button: empties both lists and changes nothing else.
void clearPlaylist(window::MainWindow& m);

} // namespace playlist
