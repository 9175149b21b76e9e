// The sound server restarted under a playing track: the track is heard again on the new server,
// as the sink's monitor records it, without a new put.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "player/mpv/engine_support.h"
#include "player/mpv/sound_server.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Whether the tone sounds: two stretches of 200 ms in a row well above silence.
bool heard(testing::SoundServer& sound, std::chrono::milliseconds within) {
    const auto end = Clock::now() + within;
    int inARow = 0;
    while (inARow < 2 && Clock::now() < end)
        inARow = sound.peakOver(200ms) > 8000 ? inARow + 1 : 0;
    return inARow == 2;
}

// The server is killed by its process id and started again on the same socket, as a crash and the
// desktop's restart of it do: the player's output, which fell back to the null output when the
// server went, comes back to the server within a few seconds (5 s at the most, on a loaded
// machine), and the track plays on from where it was rather than from its start.
TEST(SoundServerRestart, TheTrackIsHeardAgainOnTheRestartedServer) {
    if (!testing::SoundServer::available())
        GTEST_SKIP() << "no PulseAudio server or recorder here";
    testing::SoundServer sound;
    ASSERT_TRUE(sound.up()) << "the private sound server did not start";
    const auto tone = testing::toneWav(60, 440, 16000);
    QWidget window;
    window.resize(800, 600);
    MpvPlayer player(&window, Options{});
    player.open(tone.string());
    ASSERT_EQ(player.playState(), PlayState::Playing);
    ASSERT_TRUE(heard(sound, testing::deadline)) << "the tone on the server before the restart";

    const auto killed = Clock::now();
    sound.stop(true);
    // About as long as a restart by the desktop takes: mpv has seen the server go and fallen back
    // to the null output.
    testing::waitFor([] { return false; }, 1200ms);
    const double before = player.position();
    const auto restarted = Clock::now();
    ASSERT_TRUE(sound.start()) << "the sound server did not start again";
    const auto up = Clock::now();
    // When the output came back is read from mpv (the recorder, started with the server, takes
    // longer than that to hear anything); that it is heard, from the sink's monitor.
    const bool back = testing::waitFor(
        [&] { return player.engineText("current-ao") == "pulse"; },
        std::chrono::duration_cast<std::chrono::milliseconds>(5s - (up - restarted)));
    const auto seconds = [](auto d) { return std::chrono::duration<double>(d).count(); };
    std::printf("the output was %s %.2f s after the restart began (the server took %.2f s to "
                "come up), %.2f s after the kill\n",
                back ? "back" : "not back", seconds(Clock::now() - restarted),
                seconds(up - restarted), seconds(Clock::now() - killed));
    EXPECT_TRUE(back) << "mpv's output: " << player.engineText("current-ao");
    EXPECT_TRUE(heard(sound, 5s)) << "the tone on the restarted server";
    EXPECT_EQ(player.playState(), PlayState::Playing);
    EXPECT_GT(player.position(), before) << "the track plays on, not from its start";
    player.stop();
}

} // namespace
} // namespace player::mpv
