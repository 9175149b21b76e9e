/*
 * Builds WAV headers for seven stream lengths at 44100 Hz and reads the fields back from their
 * byte offsets. The lengths straddle the point where a size no longer fits 32 bits, so both
 * layouts are checked: 44 bytes with RIFF, and 80 bytes with RF64, where a ds64 chunk ahead of the
 * format chunk carries the 64-bit sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "player/wav_header.h"

namespace player {
namespace {

// Starts at the highest byte, so the first one ends up lowest: 44 AC 00 00 gives 0xAC44, or 44100.
// The cast to unsigned char keeps a byte of 0x80 or more from sign-extending over the bytes
// already gathered.
uint64_t le(const std::vector<char>& h, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(h[at + size_t(i)]);
    return v;
}

std::string tagAt(const std::vector<char>& h, size_t at) {
    return std::string(h.begin() + std::ptrdiff_t(at), h.begin() + std::ptrdiff_t(at + 4));
}

// Every stream's sizes read back whole: a RIFF header up to the largest stream its 32-bit fields
// hold, an RF64 header from one frame more, for a day of music and for the most frames taken.
TEST(PcmWavHeader, HoldsEverySizeWholeInRiffOrRf64) {
    // Gives 1073741814 frames: 36 + 4 times that is 4294967292, and one frame more reaches
    // 4294967296, which 32 bits cannot hold.
    constexpr uint64_t largestRiff = (0xfffffffeull - 36) / 4;
    const struct {
        uint64_t frames;
        bool rf64;
    } cases[] = {{0, false},
                 {1, false},
                 {57330, false},
                 {largestRiff, false},
                 {largestRiff + 1, true},
                 {uint64_t(86400) * 44100 + 13230, true},
                 {wavMaxFrames, true}};
    for (const auto& c : cases) {
        const std::vector<char> h = pcmWavHeader(c.frames, 44100);
        const uint64_t data = c.frames * 4;
        ASSERT_EQ(h.size(), c.rf64 ? 80u : 44u) << c.frames;
        EXPECT_EQ(tagAt(h, 0), c.rf64 ? "RF64" : "RIFF") << c.frames;
        EXPECT_EQ(tagAt(h, 8), "WAVE");
        const size_t fmt = c.rf64 ? 48 : 12;
        EXPECT_EQ(tagAt(h, fmt), "fmt ");
        EXPECT_EQ(le(h, fmt + 4, 4), 16u);
        EXPECT_EQ(le(h, fmt + 8, 2), 1u) << "PCM";
        EXPECT_EQ(le(h, fmt + 10, 2), 2u) << "stereo";
        EXPECT_EQ(le(h, fmt + 12, 4), 44100u);
        EXPECT_EQ(le(h, fmt + 16, 4), 44100u * 4);
        EXPECT_EQ(le(h, fmt + 20, 2), 4u);
        EXPECT_EQ(le(h, fmt + 22, 2), 16u);
        EXPECT_EQ(tagAt(h, h.size() - 8), "data");
        if (c.rf64) {
            EXPECT_EQ(le(h, 4, 4), 0xffffffffu);
            EXPECT_EQ(tagAt(h, 12), "ds64");
            EXPECT_EQ(le(h, 16, 4), 28u);
            // The size leaves out the first 8 bytes, so 80 + data becomes 72 + data, as 44 + data
            // becomes 36 + data in the plain header.
            EXPECT_EQ(le(h, 20, 8), 72 + data) << c.frames;
            EXPECT_EQ(le(h, 28, 8), data) << c.frames;
            EXPECT_EQ(le(h, 36, 8), c.frames) << c.frames;
            EXPECT_EQ(le(h, 76, 4), 0xffffffffu);
        } else {
            EXPECT_EQ(le(h, 4, 4), 36 + data) << c.frames;
            EXPECT_EQ(le(h, 40, 4), data) << c.frames;
        }
    }
}

} // namespace
} // namespace player
