// MIDI files whose tempo and delta times give lengths far beyond any music: they fail at once and
// alone, and a long file seeks far without rendering its way there.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "player/midi_bytes.h"
#include "player/mpv/engine_support.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using namespace player::testing;
using testing::media;
using testing::waitFor;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class MidiLengthTest : public ::testing::Test, public testing::EngineFixture {
protected:
    MidiLengthTest() { std::filesystem::create_directories(dir_); }
    ~MidiLengthTest() override { std::filesystem::remove_all(dir_); }

    std::string file(const std::string& name, const Bytes& bytes) const {
        const auto path = dir_ / name;
        writeFile(path, bytes);
        return path.string();
    }

private:
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("pelumo_midi_length_" + std::to_string(::getpid()));
};

TEST_F(MidiLengthTest, AFileLongerThanADayFailsAtOnceAndAloneAndTheNextOnePlays) {
    const Bytes tiny = oneNote(1, longestDelta, slowestTempo);
    ASSERT_EQ(tiny.size(), 44u);
    // 2^31 ticks in under a tenth of a second: more than the synthesiser's player counts.
    Bytes manyTicks = setTempo(0, 1);
    for (int i = 0; i < 8; ++i)
        manyTicks = manyTicks + quantity(longestDelta) + Bytes{0xff, 0x01, 0x00};
    manyTicks = midiHeader(0, 1, 0x7fff) + midiTrack(manyTicks + endOfTrack(8));
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"44 bytes lasting 4.5e9 s", tiny},
        {"20,000 meta events after the longest delta times", manyLongDeltas(20000)},
        {"a day and a minute at a tick a second", oneNote(1, 86460, 1000000)},
        {"more ticks than the synthesiser counts", manyTicks},
    };
    for (const auto& c : cases) {
        const std::string path = file("long.mid", c.bytes);
        auto start = std::chrono::steady_clock::now();
        player.open(path);
        EXPECT_LT(secondsSince(start), 1.0) << c.name;
        EXPECT_EQ(player.playState(), PlayState::NothingOpen) << c.name;

        // The next file plays whole, a MIDI file on the same synthesisers, then any other.
        start = std::chrono::steady_clock::now();
        player.open(media("tune.mid"));
        EXPECT_LT(secondsSince(start), 1.0) << c.name;
        ASSERT_EQ(player.playState(), PlayState::Playing) << c.name;
        start = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor([&] { return player.playState() != PlayState::Playing; }, 6s))
            << c.name;
        EXPECT_EQ(player.playState(), PlayState::Stopped) << c.name;
        EXPECT_GT(secondsSince(start), 0.6) << c.name;
        player.open(media("tone.wav"));
        EXPECT_EQ(player.playState(), PlayState::Playing) << c.name;
    }
}

// Half an hour, and a day less a minute (whose stream is beyond the 4 GiB a plain WAV header
// holds): each opens with its whole length, is heard soon after a seek near its end, and a put
// right after a far seek opens the next file at once.
TEST_F(MidiLengthTest, ALongFileSeeksFarWithoutRenderingItsWayThere) {
    const struct {
        const char* name;
        int seconds;
        double seekTo;
    } cases[] = {
        {"half an hour", 1800, 1750},
        {"a day less a minute", 86340, 86300},
    };
    for (const auto& c : cases) {
        // A note every ten seconds at 480 ticks a second (the default tempo, 240 ticks a
        // quarter), and the end of the track at the length.
        const int count = c.seconds / 10;
        const auto last = uint32_t((count - 1) * 4800 + 240);
        const std::string path =
            file("long.mid",
                 midiHeader(0, 1, 240) + midiTrack(notes(count, 4800, 240) +
                                                   endOfTrack(uint32_t(c.seconds * 480) - last)));
        auto start = std::chrono::steady_clock::now();
        player.open(path);
        EXPECT_LT(secondsSince(start), 1.0) << c.name;
        ASSERT_EQ(player.playState(), PlayState::Playing) << c.name;
        EXPECT_NEAR(player.length(), c.seconds + 0.3, 0.05) << c.name;

        start = std::chrono::steady_clock::now();
        player.seek(c.seekTo);
        EXPECT_TRUE(waitFor([&] { return player.position() > c.seekTo + 0.1; }, 10s)) << c.name;
        EXPECT_LT(secondsSince(start), 2.0) << c.name << ": heard at the new place";
        EXPECT_LT(player.position(), c.seekTo + 5) << c.name;

        player.seek(c.seekTo - 900);
        start = std::chrono::steady_clock::now();
        player.open(media("tune.mid"));
        EXPECT_LT(secondsSince(start), 1.0) << c.name;
        EXPECT_EQ(player.playState(), PlayState::Playing) << c.name;
    }
}

} // namespace
} // namespace player::mpv
