#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class MainWindow;
}

namespace shell {

// A settings line as a number: decimal digits with an optional sign and blanks around them,
// a fraction rounded, within the signed 32-bit range. Anything else does not convert.
std::optional<std::int32_t> convertLine(std::string_view line);

// The first-start content: six "0" lines, each ended by CR LF (18 bytes).
std::string defaultSettingsText();

// Creates set.ini with the defaults when it does not exist.
void ensureSettingsFile(ui::MainWindow& m);
// Lines 1 and 2 into settingFlags[0] and [1], then the window's top and left from them.
void firstRead(ui::MainWindow& m);
// Lines 3 to 6 into settingFlags[0..3], yielding to the event loop after every line.
void secondRead(ui::MainWindow& m);
// savedTop, savedLeft and the four flags; with clamping, flags above 1 become 0 first.
void writeSettings(ui::MainWindow& m, bool clamp);

} // namespace shell
