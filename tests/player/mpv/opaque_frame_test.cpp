#include <QImage>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "player/mpv/video_area.h"

namespace player::mpv {
namespace {

// A frame as mpv's software renderer leaves it: the picture's pixels converted with their fourth
// byte at 0xff (or, for a conversion that leaves it, at 0), the rest cleared to zeros.
struct FrameCase {
    std::string what;
    QRect picture;         // where the picture is; outside it the frame is zeros
    std::uint32_t written; // the fourth byte's value inside the picture, in place
};

QImage frameOf(const FrameCase& c) {
    QImage frame(40, 24, QImage::Format_RGB32);
    // Written as raw words: setPixel would set the fourth byte itself.
    for (int y = 0; y < frame.height(); ++y) {
        auto* p = reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            // A colour now and then black: a converted black pixel is 0xff000000 and stops the
            // walk from the frame's edge as any other does.
            const std::uint32_t colour = (x + y) % 5 ? 0x00112233u + std::uint32_t(x) : 0;
            p[x] = c.picture.contains(x, y) ? (c.written | colour) : 0u;
        }
    }
    return frame;
}

TEST(OpaqueFrame, EveryPixelOpaqueAndTheColoursKept) {
    const FrameCase cases[] = {
        {"picture fills the frame", QRect(0, 0, 40, 24), 0xff000000u},
        {"bars beside the picture", QRect(7, 0, 26, 24), 0xff000000u},
        {"bars above and below", QRect(0, 5, 40, 14), 0xff000000u},
        {"bars all round, odd sizes", QRect(3, 2, 33, 19), 0xff000000u},
        {"no picture yet", QRect(), 0},
        {"a conversion that leaves the byte at 0", QRect(5, 3, 30, 18), 0},
        {"one column of picture", QRect(20, 0, 1, 24), 0xff000000u},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        QImage frame = frameOf(c);
        const QImage before = frame.copy();
        makeOpaque(frame);
        int seeThrough = 0, changed = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const auto* now = reinterpret_cast<const std::uint32_t*>(frame.constScanLine(y));
                const auto* was = reinterpret_cast<const std::uint32_t*>(before.constScanLine(y));
                seeThrough += (now[x] >> 24) != 0xff;
                changed += (now[x] & 0xffffffu) != (was[x] & 0xffffffu);
            }
        EXPECT_EQ(seeThrough, 0);
        EXPECT_EQ(changed, 0);
    }
}

} // namespace
} // namespace player::mpv
