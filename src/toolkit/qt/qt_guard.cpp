#include "toolkit/qt/qt_guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <new>

namespace toolkit::qt {

namespace {

constexpr const char* boxName = "pelumo-abandoned";

void showAbandonedBox(bool outOfMemory) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(boxName) && w->isVisible())
            return;
    auto* box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("エラー"),
                        outOfMemory ? QStringLiteral("メモリが足りないため、操作を中止しました")
                                    : QStringLiteral("予期しないエラーのため、操作を中止しました"),
                        QMessageBox::Ok, QApplication::activeWindow());
    box->setObjectName(QLatin1String(boxName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not exec(): the box waits for the user without a nested event loop, and the event that
    // failed has already ended.
    box->open();
}

} // namespace

void reportAbandoned(const std::exception& e) noexcept {
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
    // Written before anything is allocated: memory may still be short.
    if (outOfMemory)
        std::fputs("pelumo: out of memory; what it was doing was given up\n", stderr);
    else
        std::fprintf(stderr, "pelumo: %s; what it was doing was given up\n", e.what());
    try {
        if (QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(),
                               [outOfMemory] { showAbandonedBox(outOfMemory); });
    } catch (...) {
        // The line above has said it; a box that cannot be made is not shown.
    }
}

} // namespace toolkit::qt
