#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "player/midi_bytes.h"
#include "player/mpv/engine_support.h"
#include "player/mpv/midi_stream.h"

namespace player::mpv {
namespace {

using namespace player::testing;

// Root mean square of the 16-bit samples in 'n' bytes.
double loudness(const char* bytes, size_t n) {
    double sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2) {
        int16_t s;
        std::memcpy(&s, bytes + i, 2);
        sum += double(s) * s;
    }
    return std::sqrt(sum / double(n / 2));
}

// A MIDI file in the temporary folder, removed with it.
struct MidiFileOnDisk {
    explicit MidiFileOnDisk(const Bytes& bytes)
        : path(std::filesystem::temp_directory_path() /
               ("pelumo_midi_stream_" + std::to_string(::getpid()) + ".mid")) {
        writeFile(path, bytes);
    }
    ~MidiFileOnDisk() { std::filesystem::remove(path); }
    std::filesystem::path path;
};

TEST(MidiWavStream, RendersTheWholeFileAndSeeksBack) {
    SynthPool pool(findSoundFont(), testing::synthApi());
    auto stream =
        MidiWavStream::open(toolkit::system::RegularFile(testing::media("tune.mid")), pool);
    ASSERT_NE(stream, nullptr);
    const int64_t frames = static_cast<int64_t>((1.0 + 0.3) * MidiWavStream::sampleRate);
    EXPECT_EQ(stream->size(), 44 + frames * 4);

    std::vector<char> all;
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
    for (const int64_t at : {int64_t{0}, int64_t{20044}, int64_t{123456}, int64_t{160000}}) {
        ASSERT_EQ(stream->seek(at), at);
        std::vector<char> again(8000);
        ASSERT_EQ(stream->read(again.data(), again.size()), 8000);
        const size_t data = at == 0 ? 44 : 0;
        EXPECT_TRUE(std::equal(again.begin(), again.begin() + data, all.begin())) << at;
        for (size_t from = data; from + 2000 <= again.size(); from += 2000) {
            const double was = loudness(all.data() + at + from, 2000);
            EXPECT_NEAR(loudness(again.data() + from, 2000), was, 5 + was * 0.1)
                << "after a seek to " << at << ", at " << from;
        }
    }
    EXPECT_EQ(stream->seek(stream->size() + 1), -1);
    ASSERT_EQ(stream->seek(stream->size()), stream->size());
    EXPECT_EQ(stream->read(chunk.data(), chunk.size()), 0);
}

TEST(MidiWavStream, FailsWithoutASoundFontOrSynthesiserOrOnOtherFiles) {
    SynthPool none("", testing::synthApi());
    EXPECT_EQ(MidiWavStream::open(toolkit::system::RegularFile(testing::media("tune.mid")), none),
              nullptr);
    SynthPool missing("/nonexistent/font.sf2", testing::synthApi());
    EXPECT_EQ(
        MidiWavStream::open(toolkit::system::RegularFile(testing::media("tune.mid")), missing),
        nullptr);
    SynthPool noSynthesiser(findSoundFont(), nullptr);
    EXPECT_EQ(MidiWavStream::open(toolkit::system::RegularFile(testing::media("tune.mid")),
                                  noSynthesiser),
              nullptr);
    SynthPool pool(findSoundFont(), testing::synthApi());
    EXPECT_EQ(
        MidiWavStream::open(toolkit::system::RegularFile(testing::media("notmidi.mid")), pool),
        nullptr);
    EXPECT_EQ(MidiWavStream::open(toolkit::system::RegularFile(testing::media("tone.wav")), pool),
              nullptr);
    EXPECT_EQ(
        MidiWavStream::open(toolkit::system::RegularFile(testing::media("missing.mid")), pool),
        nullptr);
    // Longer than a day: 4.5e9 s in 44 bytes, and 9e13 s, whose length in bytes is beyond 2^63.
    for (const Bytes& bytes : {oneNote(1, longestDelta, slowestTempo), manyLongDeltas(20000)}) {
        const MidiFileOnDisk tooLong(bytes);
        EXPECT_FALSE(MidiWavStream::open(toolkit::system::RegularFile(tooLong.path.string()), pool))
            << bytes.size();
    }
    // The pool still serves a good file after the failures.
    EXPECT_NE(MidiWavStream::open(toolkit::system::RegularFile(testing::media("tune.mid")), pool),
              nullptr);
}

// Half an hour of one key struck every second and held half a second. A read far from where the
// synthesiser stands, ahead or behind, comes back at once with the music of that place: as loud,
// stretch by stretch, as the same moment of a second rendered straight from the start.
TEST(MidiWavStream, AFarSeekRendersOnlyALeadInAndSoundsAsRenderedThrough) {
    // 480 ticks a second; the end of the track at 30:00.
    const MidiFileOnDisk file(midiHeader(0, 1, 240) +
                              midiTrack(notes(1800, 480, 240) + endOfTrack(240)));
    SynthPool pool(findSoundFont(), testing::synthApi());
    auto stream = MidiWavStream::open(toolkit::system::RegularFile(file.path), pool);
    ASSERT_NE(stream, nullptr);
    constexpr int64_t header = 44, frameBytes = 4, rate = MidiWavStream::sampleRate;
    ASSERT_EQ(stream->size(), header + (1800 * rate + rate * 3 / 10) * frameBytes);
    const auto readAt = [&](double seconds, size_t bytes) {
        std::vector<char> out(bytes);
        EXPECT_EQ(stream->seek(header + static_cast<int64_t>(seconds * rate) * frameBytes),
                  header + static_cast<int64_t>(seconds * rate) * frameBytes);
        for (size_t done = 0; done < bytes;) {
            const int64_t n = stream->read(out.data() + done, bytes - done);
            EXPECT_GT(n, 0);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        return out;
    };
    // 0.2 s from 10.2 s on, where the note struck at 10 s sounds and releases at 10.5 s.
    constexpr size_t span = size_t(rate) / 5 * frameBytes;
    std::vector<char> through = readAt(0, size_t(10.2 * rate) * frameBytes + span);
    through.erase(through.begin(), through.end() - std::ptrdiff_t(span));
    for (const double at : {1750.2, 600.2, 1799.2}) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<char> there = readAt(at, span);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  1.0)
            << "a seek to " << at;
        for (size_t from = 0; from + 4000 <= span; from += 4000) {
            const double was = loudness(through.data() + from, 4000);
            EXPECT_GT(was, 100) << "the note is heard at " << from;
            EXPECT_NEAR(loudness(there.data() + from, 4000), was, 5 + was * 0.1)
                << "after a seek to " << at << ", at " << from;
        }
    }
}

TEST(MidiWavStream, ACancelledStreamReadsAndSeeksNoMore) {
    SynthPool pool(findSoundFont(), testing::synthApi());
    auto stream =
        MidiWavStream::open(toolkit::system::RegularFile(testing::media("tune.mid")), pool);
    ASSERT_NE(stream, nullptr);
    std::vector<char> buf(4096);
    ASSERT_GT(stream->read(buf.data(), buf.size()), 0);
    stream->cancel();
    EXPECT_EQ(stream->read(buf.data(), buf.size()), -1);
    EXPECT_EQ(stream->seek(0), -1);
}

} // namespace
} // namespace player::mpv
