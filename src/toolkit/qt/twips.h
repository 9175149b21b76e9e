#pragma once

#include <QWidget>
#include <cmath>

namespace toolkit::qt {

// Twips are 1/1440 inch: 15 a pixel at 96 dpi. Conversions use the logical DPI of the screen the
// widget is on.
inline double twipsPerPixel(const QWidget* w) {
    const int dpi = w ? w->logicalDpiX() : 96;
    return 1440.0 / (dpi > 0 ? dpi : 96);
}
inline int toPixels(double twips, const QWidget* w) {
    return static_cast<int>(std::lround(twips / twipsPerPixel(w)));
}
inline double toTwips(int pixels, const QWidget* w) {
    return pixels * twipsPerPixel(w);
}

} // namespace toolkit::qt
