#pragma once

#include <cstdint>
#include <vector>

// The header of a 16-bit stereo PCM WAV stream, as the MIDI synthesiser's stream hands it to the
// demuxer. Its sizes never wrap: a stream whose sizes fit the 32-bit fields of a RIFF header gets
// one (44 bytes); a longer one gets an RF64 header (80 bytes), whose ds64 chunk holds the sizes in
// 64 bits and whose 32-bit size fields are all ones, as that format has them.

namespace player {

inline constexpr int wavChannels = 2;
inline constexpr int wavBytesPerFrame = 4;
// The most frames a header can describe: the stream's size in bytes stays within int64_t.
inline constexpr uint64_t wavMaxFrames = uint64_t(1) << 60;

// For 'frames' frames (at most wavMaxFrames) at 'sampleRate' frames a second.
std::vector<char> pcmWavHeader(uint64_t frames, uint32_t sampleRate);

} // namespace player
