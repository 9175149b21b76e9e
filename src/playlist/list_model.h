#pragma once

#include <string>
#include <string_view>

namespace ui {
class MainWindow;
}

namespace playlist {

// True for a character that ends a display title's search: backslash, colon, and on POSIX
// systems the native separator '/'.
bool isSeparator(char c);

// The display-title rule: the text after the last separator of 'text' goes into 'holder'
// (empty when the separator is the last character); a text without a separator leaves 'holder'
// as it was. Returns whether a separator was found.
bool displayTitle(std::string_view text, std::string& holder);

// Appends one item: the path to List2 first, then the title to List1.
void appendItem(ui::MainWindow& m, std::string path, std::string title);

// MouseDown of List1: Shift alone with the left button removes the selected item.
void List1_MouseDown(ui::MainWindow& m, int button, int shift, double x, double y);
// Click of the "all clear" button: empties both lists and changes nothing else.
void en_Click(ui::MainWindow& m);

} // namespace playlist
