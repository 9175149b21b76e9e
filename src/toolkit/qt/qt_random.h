#pragma once

#include <random>

#include "toolkit/services.h"

namespace toolkit::qt {

// The clock-seeded random source of random play.
class QtRandom : public RandomSource {
public:
    QtRandom();
    void seedFromClock() override;
    // Uniform in [0, 1); never 1.
    float next() override;

private:
    std::mt19937 engine_;
};

} // namespace toolkit::qt
