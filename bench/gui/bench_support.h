#pragma once

// What the benchmarks of the real player share: the platform they run on, medians, elapsed times
// and the event loop run for a while, as between two actions of a user.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace bench {

// The benchmarks that need no screen run on the offscreen platform unless QT_QPA_PLATFORM names
// one: the figures then do not depend on the display the benchmark was started from.
inline void offscreenUnlessTold() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Runs the event loop for 'd', in steps of 2 ms.
inline void pump(std::chrono::milliseconds d) {
    const auto until = Clock::now() + d;
    while (Clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace bench
