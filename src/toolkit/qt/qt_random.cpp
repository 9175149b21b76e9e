#include "toolkit/qt/qt_random.h"

#include <chrono>

namespace toolkit::qt {

QtRandom::QtRandom() {
    seedFromClock();
}

void QtRandom::seedFromClock() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
    engine_.seed(static_cast<std::mt19937::result_type>(now ^ (now >> 32)));
}

// 24 random bits give every float of the form k / 2^24, all below 1 and exactly representable
// (std::generate_canonical<float> may round up to 1.0f).
float QtRandom::next() {
    return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
}

} // namespace toolkit::qt
