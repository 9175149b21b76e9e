#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

#include "toolkit/qt/qt_fonts.h"

// Reads the font list as the program does at start-up, then prints how many families it holds,
// so that a test can run it against fonts of its choice (fontconfig reads them once a process).
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    toolkit::qt::readFontList();
    std::printf("%lld\n", static_cast<long long>(QFontDatabase::families().size()));
    return 0;
}
