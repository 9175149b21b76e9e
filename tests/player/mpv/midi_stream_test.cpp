/*
 * Checks that a MIDI file can be read as one WAV byte stream, with a known size, a header, audible
 * samples and working seeks. The stream is opened through a SynthPool, which needs both a sound
 * font and the synthesiser's entry points. The first test reads everything once and compares later
 * reads after seeks against that copy; the second covers the ways opening fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/mpv/engine_support.h"
#include "player/mpv/midi_stream.h"

namespace player::mpv {
namespace {

TEST(MidiWavStream, RendersTheWholeFileAndSeeksBack) {
    SynthPool pool(findSoundFont(), testing::synthApi());
    auto stream = MidiWavStream::open(testing::media("tune.mid"), pool);
    ASSERT_NE(stream, nullptr);
    const int64_t frames = static_cast<int64_t>((1.0 + 0.3) * MidiWavStream::sampleRate);
    // 44 bytes of WAV header, then 1.3 seconds of frames of 4 bytes each.
    EXPECT_EQ(stream->size(), 44 + frames * 4);

    std::vector<char> all;
    // Reads therefore end in the middle of frames, and the first one returns the header and the
    // first samples together.
    std::vector<char> chunk(10007); // not a multiple of a frame
    for (int64_t n; (n = stream->read(chunk.data(), chunk.size())) > 0;)
        all.insert(all.end(), chunk.begin(), chunk.begin() + n);
    ASSERT_EQ(static_cast<int64_t>(all.size()), stream->size());
    EXPECT_EQ(std::memcmp(all.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(all.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(std::memcmp(all.data() + 36, "data", 4), 0);
    EXPECT_TRUE(std::any_of(all.begin() + 44, all.end(), [](char c) { return c != 0; }))
        << "the notes are heard";

    // A seek back renders the same music from there: the header byte for byte, and the loudness
    // of each stretch alike (the samples themselves shift with the synthesiser's millisecond
    // event grid against its running clock).
    const auto loudness = [](const char* bytes, size_t n) {
        double sum = 0;
        for (size_t i = 0; i + 1 < n; i += 2) {
            int16_t s;
            std::memcpy(&s, bytes + i, 2);
            sum += double(s) * s;
        }
        return std::sqrt(sum / double(n / 2));
    };
    // Past the header, each offset falls on a frame boundary, for example (20044 - 44) / 4 = 5000,
    // so the samples pair up correctly. Each must also leave 8000 bytes before the end.
    for (const int64_t at : {int64_t{0}, int64_t{20044}, int64_t{123456}, int64_t{160000}}) {
        ASSERT_EQ(stream->seek(at), at);
        std::vector<char> again(8000);
        ASSERT_EQ(stream->read(again.data(), again.size()), 8000);
        const size_t data = at == 0 ? 44 : 0;
        EXPECT_TRUE(std::equal(again.begin(), again.begin() + data, all.begin())) << at;
        for (size_t from = data; from + 2000 <= again.size(); from += 2000) {
            const double was = loudness(all.data() + at + from, 2000);
            // The fixed 5 keeps near silent stretches from needing an exact match; at a loudness
            // of 1000 the margin is 105.
            EXPECT_NEAR(loudness(again.data() + from, 2000), was, 5 + was * 0.1)
                << "after a seek to " << at << ", at " << from;
        }
    }
    // The end itself is a valid position that reads 0 bytes; one byte further is refused.
    EXPECT_EQ(stream->seek(stream->size() + 1), -1);
    ASSERT_EQ(stream->seek(stream->size()), stream->size());
    EXPECT_EQ(stream->read(chunk.data(), chunk.size()), 0);
}

// The first three cases break the pool, the next three the file, and each must give a null stream.
TEST(MidiWavStream, FailsWithoutASoundFontOrSynthesiserOrOnOtherFiles) {
    SynthPool none("", testing::synthApi());
    EXPECT_EQ(MidiWavStream::open(testing::media("tune.mid"), none), nullptr);
    SynthPool missing("/nonexistent/font.sf2", testing::synthApi());
    EXPECT_EQ(MidiWavStream::open(testing::media("tune.mid"), missing), nullptr);
    SynthPool noSynthesiser(findSoundFont(), nullptr);
    EXPECT_EQ(MidiWavStream::open(testing::media("tune.mid"), noSynthesiser), nullptr);
    SynthPool pool(findSoundFont(), testing::synthApi());
    EXPECT_EQ(MidiWavStream::open(testing::media("notmidi.mid"), pool), nullptr);
    EXPECT_EQ(MidiWavStream::open(testing::media("tone.wav"), pool), nullptr);
    EXPECT_EQ(MidiWavStream::open(testing::media("missing.mid"), pool), nullptr);
    // The pool still serves a good file after the failures.
    EXPECT_NE(MidiWavStream::open(testing::media("tune.mid"), pool), nullptr);
}

} // namespace
} // namespace player::mpv
