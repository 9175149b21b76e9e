#pragma once

namespace toolkit::qt {

// Reads the machine's font list, so that the first text the window measures does not wait for
// it, and where no font can show Japanese text (every caption and message is Japanese) writes
// one line to stderr that names the package to install. May run on any thread; needs the
// application object.
void readFontList();

// True when one of the machine's font families can show Japanese text.
bool japaneseFontInstalled();

} // namespace toolkit::qt
