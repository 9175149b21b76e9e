#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "player/mpv/engine_support.h"
#include "player/mpv/midi_stream.h"

namespace player::mpv {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes header(int format, int tracks, int division) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            static_cast<unsigned char>(format),
            0,
            static_cast<unsigned char>(tracks),
            static_cast<unsigned char>(division >> 8),
            static_cast<unsigned char>(division & 0xff)};
}

Bytes track(const Bytes& events) {
    const unsigned char head[] = {'M',
                                  'T',
                                  'r',
                                  'k',
                                  0,
                                  0,
                                  static_cast<unsigned char>(events.size() >> 8),
                                  static_cast<unsigned char>(events.size() & 0xff)};
    Bytes t(sizeof head + events.size());
    std::copy(std::begin(head), std::end(head), t.begin());
    std::copy(events.begin(), events.end(), t.begin() + sizeof head);
    return t;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes endOfTrack = {0x00, 0xff, 0x2f, 0x00};
const Bytes tempo60 = {0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40}; // 1 000 000 us a beat
// A note lasting 480 ticks (0x83 0x60), then its release.
const Bytes note = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};

TEST(MidiDuration, FollowsTheTempoMapToTheLastEvent) {
    struct Case {
        const char* name;
        Bytes bytes;
        double seconds;
    };
    const Case cases[] = {
        {"default tempo, one beat", header(0, 1, 480) + track(note + endOfTrack), 0.5},
        {"tempo set before the notes", header(0, 1, 480) + track(tempo60 + note + endOfTrack), 1.0},
        {"tempo change after a beat",
         header(0, 1, 480) +
             track(note + Bytes{0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40} + note + endOfTrack),
         1.5},
        {"tempo track and a longer note track",
         header(1, 2, 480) + track(tempo60 + endOfTrack) + track(note + note + endOfTrack), 2.0},
        {"running status",
         header(0, 1, 480) +
             track(Bytes{0x00, 0x90, 60, 100, 0x83, 0x60, 62, 100, 0x83, 0x60, 60, 0, 0x00, 62, 0} +
                   endOfTrack),
         1.0},
        {"sysex and program change",
         header(0, 1, 480) +
             track(Bytes{0x00, 0xf0, 0x03, 0x7e, 0x7f, 0xf7, 0x00, 0xc0, 0x05} + note + endOfTrack),
         0.5},
        {"SMPTE timing: 25 frames of 40 ticks", header(0, 1, 0xe728) + track(note + endOfTrack),
         0.48},
    };
    for (const Case& c : cases) {
        const auto d = midiDurationSeconds(c.bytes);
        ASSERT_TRUE(d.has_value()) << c.name;
        EXPECT_NEAR(*d, c.seconds, 1e-9) << c.name;
    }

    std::ifstream in(testing::media("tune.mid"), std::ios::binary);
    const Bytes tune((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NEAR(midiDurationSeconds(tune).value_or(-1), 1.0, 1e-9);
}

TEST(MidiDuration, RejectsWhatIsNotAWellFormedMidiFile) {
    Bytes truncated = header(0, 1, 480) + track(note + endOfTrack);
    truncated.resize(truncated.size() - 3);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}},
        {"header only, a track promised", header(0, 1, 480)},
        {"no tracks", header(0, 0, 480)},
        {"division zero", header(0, 1, 0) + track(note + endOfTrack)},
        {"track cut short", truncated},
        {"running status with nothing to run", header(0, 1, 480) + track({0x00, 60, 100})},
        {"endless length", header(0, 1, 480) + track({0xff, 0xff, 0xff, 0xff, 0x7f, 0x90, 1, 1})},
        {"meta length past the end", header(0, 1, 480) + track({0x00, 0xff, 0x01, 0x40, 'a'})},
        {"wrong chunk", header(0, 1, 480) + Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(midiDurationSeconds(c.bytes).has_value()) << c.name;
}

TEST(MidiWavStream, RendersTheWholeFileAndSeeksBack) {
    SynthPool pool(findSoundFont(), testing::synthApi());
    auto stream = MidiWavStream::open(testing::media("tune.mid"), pool);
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
    const auto loudness = [](const char* bytes, size_t n) {
        double sum = 0;
        for (size_t i = 0; i + 1 < n; i += 2) {
            int16_t s;
            std::memcpy(&s, bytes + i, 2);
            sum += double(s) * s;
        }
        return std::sqrt(sum / double(n / 2));
    };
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
