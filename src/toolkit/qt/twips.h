#pragma once

#include <QWidget>

#include "toolkit/twips.h"

namespace toolkit::qt {

// The conversions at the logical DPI of the screen the widget is on (96 dpi without a widget).
inline int dpiOf(const QWidget* w) {
    return w ? w->logicalDpiX() : 96;
}
inline double twipsPerPixel(const QWidget* w) {
    return toolkit::twipsPerPixel(dpiOf(w));
}
inline int toPixels(double twips, const QWidget* w) {
    return toolkit::toPixels(twips, dpiOf(w));
}
inline double toTwips(int pixels, const QWidget* w) {
    return toolkit::toTwips(pixels, dpiOf(w));
}

} // namespace toolkit::qt
