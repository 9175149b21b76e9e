#pragma once

#include <cmath>

namespace toolkit {

// Twips are 1/1440 inch: 15 a pixel at 96 dpi. 'dpi' is the logical DPI of the screen a window
// is on; a screen that tells none (0) counts as 96 dpi.
inline double twipsPerPixel(int dpi) {
    return 1440.0 / (dpi > 0 ? dpi : 96);
}
inline int toPixels(double twips, int dpi) {
    return static_cast<int>(std::lround(twips / twipsPerPixel(dpi)));
}
inline double toTwips(int pixels, int dpi) {
    return pixels * twipsPerPixel(dpi);
}

} // namespace toolkit
