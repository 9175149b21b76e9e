// The cost of making a 1920x1080 frame of the software renderer opaque (its unused byte set to
// 0xff where mpv cleared it, so that a window with an alpha channel shows it), for a picture that
// fills the frame and one with bars beside it, beside a plain copy of the same frame in the same
// run, and what it comes to at 30 frames a second. Prints medians; asserts nothing.
//
//   bench_opaque_frame_bench [rounds]     (default 15 rounds of 60 frames each)
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdint>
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
    // As libswscale leaves a frame that the picture fills: every fourth byte at 0xff.
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(0xff000000u);
    QImage copy(frame.size(), QImage::Format_RGB32);
    // A 4:3 picture in the same frame: mpv clears the bars beside it to zeros every frame.
    QImage barred = frame.copy();
    const int bar = (1920 - 1440) / 2;
    const auto clearBars = [&] {
        for (int y = 0; y < barred.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(barred.scanLine(y));
            std::memset(row, 0, bar * 4);
            std::memset(row + 1920 - bar, 0, bar * 4);
        }
    };
    std::vector<double> opaque, barredPass, clearing, copied;
    for (int r = 0; r < rounds; ++r) {
        opaque.push_back(perFrame(frames, [&] { player::mpv::makeOpaque(frame); }));
        barredPass.push_back(perFrame(frames, [&] {
            clearBars();
            player::mpv::makeOpaque(barred);
        }));
        clearing.push_back(perFrame(frames, clearBars));
        copied.push_back(perFrame(frames, [&] {
            std::memcpy(copy.bits(), frame.constBits(), static_cast<size_t>(frame.sizeInBytes()));
        }));
    }
    const double o = median(opaque), b = median(barredPass) - median(clearing), c = median(copied);
    std::printf("1920x1080 frame, median of %d rounds of %d frames\n", rounds, frames);
    std::printf("  opaque pass, picture filling the frame: %.3f ms a frame, %.2f %% of a core at "
                "30 fps\n",
                o, o * 30 / 10);
    std::printf("  opaque pass, 240-pixel bars beside it:  %.3f ms a frame, %.2f %% of a core\n", b,
                b * 30 / 10);
    std::printf("  frame copy:   %.3f ms a frame (for scale)\n", c);
    return 0;
}
