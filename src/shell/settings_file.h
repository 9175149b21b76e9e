#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace window {
class MainWindow;
}

namespace shell {

// A settings line as a number: decimal digits with an optional sign and blanks around them,
// a fraction rounded, within the signed 32-bit range. Anything else does not convert.
std::optional<std::int32_t> parseSettingsLine(std::string_view line);

// The first-start content: six "0" lines, each ended by CR LF (18 bytes).
std::string defaultSettingsText();

// Creates set.ini with the defaults when it does not exist.
void ensureSettingsFile(window::MainWindow& m);
// Lines 1 and 2: the window's top and left (start-up only: the first two flags take them too,
// until lines 3 and 4 replace them).
void readStoredPosition(window::MainWindow& m);
// Lines 3 to 6 into the stored flags, yielding to the event loop after every line.
void readStoredFlags(window::MainWindow& m);
// The position to store and the four flags; with clamping, flags above 1 become 0 first.
void writeSettings(window::MainWindow& m, bool clamp);

} // namespace shell
