#include "player/wav_header.h"

#include <algorithm>

namespace player {

namespace {

void putLe(std::vector<char>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void tag(std::vector<char>& out, const char* t) {
    out.insert(out.end(), t, t + 4);
}

constexpr uint64_t allOnes = 0xffffffff;
constexpr uint64_t riffHeaderSize = 44;
constexpr uint64_t rf64HeaderSize = 80;

} // namespace

std::vector<char> pcmWavHeader(uint64_t frames, uint32_t sampleRate) {
    const uint64_t data = std::min(frames, wavMaxFrames) * wavBytesPerFrame;
    // A data size of all ones reads as "unknown" to some demuxers, so it takes RF64 too.
    const bool rf64 = riffHeaderSize - 8 + data >= allOnes;
    const uint64_t riffSize = (rf64 ? rf64HeaderSize : riffHeaderSize) - 8 + data;
    std::vector<char> h;
    h.reserve(rf64HeaderSize);
    tag(h, rf64 ? "RF64" : "RIFF");
    putLe(h, rf64 ? allOnes : riffSize, 4);
    tag(h, "WAVE");
    if (rf64) {
        tag(h, "ds64");
        putLe(h, 28, 4);
        putLe(h, riffSize, 8);
        putLe(h, data, 8);
        putLe(h, data / wavBytesPerFrame, 8); // sample frames
        putLe(h, 0, 4);                       // no table of other chunk sizes
    }
    tag(h, "fmt ");
    putLe(h, 16, 4);
    putLe(h, 1, 2); // PCM
    putLe(h, wavChannels, 2);
    putLe(h, sampleRate, 4);
    putLe(h, uint64_t(sampleRate) * wavBytesPerFrame, 4);
    putLe(h, wavBytesPerFrame, 2);
    putLe(h, 16, 2);
    tag(h, "data");
    putLe(h, rf64 ? allOnes : data, 4);
    return h;
}

} // namespace player
