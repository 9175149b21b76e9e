// The volume and the mute as a PulseAudio server hears them: the player's outputs play into a
// server of the test's own with one null sink, and its monitor is recorded.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "player/mpv/engine_support.h"
#include "player/mpv/player_widget.h"
#include "player/mpv/sound_server.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using testing::waitFor;

QToolButton* muteButton(PlayerWidget* w) {
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->accessibleName() == QStringLiteral("消音") ||
            b->accessibleName() == QStringLiteral("消音解除"))
            return b;
    return nullptr;
}

// The volume sounds as mpv's own volume would (50 is an eighth of the amplitude), the desktop's
// mixer shows it on the player's stream, and the mute silences that stream and gives it back.
TEST(OutputVolume, VolumeAndMuteActOnThePlayersPulseAudioStream) {
    if (!testing::SoundServer::available())
        GTEST_SKIP() << "no PulseAudio server or recorder here";
    testing::SoundServer sound;
    ASSERT_TRUE(sound.up()) << "the private sound server did not start";
    const auto tone = testing::toneWav(20, 440, 16000);
    QWidget window;
    window.resize(800, 600);
    MpvPlayer player(&window, Options{});
    player.open(tone.string());
    ASSERT_EQ(player.playState(), PlayState::Playing);
    // A change reaches the sink after the buffers between, which a loaded machine makes longer:
    // the level is read in stretches of 300 ms until two in a row are as expected.
    int level = 0;
    const auto levelComes = [&](const std::function<bool(int)>& expected) {
        int inARow = 0;
        const auto end = std::chrono::steady_clock::now() + testing::deadline;
        while (inARow < 2 && std::chrono::steady_clock::now() < end) {
            level = sound.peakOver(300ms);
            inARow = expected(level) ? inARow + 1 : 0;
        }
        return inARow == 2;
    };
    ASSERT_TRUE(levelComes([](int l) { return std::abs(l - 16000) <= 800; }))
        << "the tone at full volume, last heard at " << level;
    const int full = level;

    player.setVolume(50);
    const auto atHalf = [full](int l) { return std::abs(double(l) / full - 0.125) <= 0.02; };
    EXPECT_TRUE(levelComes(atHalf)) << "an eighth of " << full << " at 50, last heard " << level;
    const std::string streams = sound.streams().toStdString();
    EXPECT_NE(streams.find("application.name = \"pelumo\""), std::string::npos) << streams;
    EXPECT_NE(streams.find("/  50%"), std::string::npos) << streams;
    EXPECT_EQ(player.volume(), 50);

    QToolButton* mute = muteButton(player.widget());
    ASSERT_TRUE(mute);
    mute->click();
    EXPECT_TRUE(levelComes([](int l) { return l < 50; })) << "muted, last heard " << level;
    mute->click();
    EXPECT_TRUE(levelComes(atHalf)) << "unmuted at the same volume, last heard " << level;
    player.stop();
    std::filesystem::remove(tone);
}

} // namespace
} // namespace player::mpv
