// The cost of making a 1920x1080 frame of the software renderer opaque (its unused byte set to
// 0xff, so that a window with an alpha channel shows it), beside a plain copy of the same frame in
// the same run, and what it comes to at 30 frames a second. Prints medians; asserts nothing.
//
//   bench_opaque_frame_bench [rounds]     (default 15 rounds of 60 frames each)
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "player/mpv/video_area.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds a frame, over 'frames' frames.
template <class F> double perFrame(int frames, F&& f) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
        f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int frames = 60;
    QImage frame(1920, 1080, QImage::Format_RGB32);
    QImage copy(frame.size(), QImage::Format_RGB32);
    std::memset(frame.bits(), 0, static_cast<size_t>(frame.sizeInBytes()));
    std::vector<double> opaque, copied;
    for (int r = 0; r < rounds; ++r) {
        opaque.push_back(perFrame(frames, [&] { player::mpv::makeOpaque(frame); }));
        copied.push_back(perFrame(frames, [&] {
            std::memcpy(copy.bits(), frame.constBits(), static_cast<size_t>(frame.sizeInBytes()));
        }));
    }
    const double o = median(opaque), c = median(copied);
    std::printf("1920x1080 frame, median of %d rounds of %d frames\n", rounds, frames);
    std::printf("  opaque pass:  %.3f ms a frame, %.2f %% of a core at 30 fps\n", o, o * 30 / 10);
    std::printf("  frame copy:   %.3f ms a frame (for scale)\n", c);
    std::printf("  opaque / copy: %.2f\n", c > 0 ? o / c : 0.0);
    return 0;
}
