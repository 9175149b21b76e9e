#include "toolkit/qt/qt_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include "toolkit/qt/qt_paths.h"

namespace toolkit::qt {

bool japaneseFontInstalled() {
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

void readFontList() {
    (void)QFontDatabase::families();
    // Without such a font the menus and messages show empty boxes, which tell a user nothing.
    if (!japaneseFontInstalled())
        reportProblem("no installed font can show Japanese text, so the menus will show empty "
                      "boxes; install the package fonts-noto-cjk");
}

} // namespace toolkit::qt
