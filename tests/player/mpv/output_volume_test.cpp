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

#include "player/mpv/engine_support.h"
#include "player/mpv/player_widget.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using testing::waitFor;

// A private sound server: its socket, runtime and state live in a temporary folder, so nothing
// reaches the machine's own server or device. The environment points this process at it.
class SoundServer {
public:
    SoundServer() {
        const QString folder = dir_.path();
        socket_ = folder + "/native";
        env_ = {{"PULSE_SERVER", "unix:" + socket_},
                {"PULSE_RUNTIME_PATH", folder + "/runtime"},
                {"PULSE_STATE_PATH", folder + "/state"}};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder);
        for (const auto& [name, value] : env_)
            env.insert(name, value);
        server_.setProcessEnvironment(env);
        server_.start("pulseaudio",
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                       "--log-target=stderr", "-L", "module-null-sink sink_name=test rate=8000",
                       "-L",
                       "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"});
        if (!waitFor([&] { return QFile::exists(socket_); }, 10s))
            return;
        for (const auto& [name, value] : env_)
            qputenv(name.toUtf8().constData(), value.toUtf8());
        recorder_.setProcessEnvironment(env);
        recorder_.start("parec", {"-d", "test.monitor", "--format=s16le", "--rate=8000",
                                  "--channels=1", "--latency-msec=10", "--raw"});
        up_ = recorder_.waitForStarted(5000);
    }
    ~SoundServer() {
        for (const auto& [name, value] : env_)
            qunsetenv(name.toUtf8().constData());
        for (QProcess* p : {&recorder_, &server_}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
    }
    bool up() const { return up_; }

    // The loudest sample the sink plays over the next 'span', after what was recorded before.
    int peakOver(std::chrono::milliseconds span) {
        recorder_.readAll();
        QByteArray data;
        waitFor(
            [&] {
                data += recorder_.readAll();
                return data.size() >= 2 * 8 * span.count();
            },
            span + 2s);
        int peak = 0;
        for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
            const auto v = std::int16_t(std::uint16_t(std::uint8_t(data[i])) |
                                        std::uint16_t(std::uint8_t(data[i + 1])) << 8);
            peak = std::max(peak, std::abs(int(v)));
        }
        return peak;
    }

    // What `pactl list sink-inputs` says of the streams playing.
    QString streams() {
        QProcess pactl;
        pactl.setProcessEnvironment(recorder_.processEnvironment());
        pactl.start("pactl", {"list", "sink-inputs"});
        pactl.waitForFinished(5000);
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }

private:
    QTemporaryDir dir_;
    QString socket_;
    std::vector<std::pair<QString, QString>> env_;
    QProcess server_;
    QProcess recorder_;
    bool up_ = false;
};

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
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
        QStandardPaths::findExecutable("parec").isEmpty())
        GTEST_SKIP() << "no PulseAudio server or recorder here";
    SoundServer sound;
    ASSERT_TRUE(sound.up()) << "the private sound server did not start";
    const auto tone = testing::toneWav(20, 440, 16000);
    QWidget window;
    window.resize(800, 600);
    MpvPlayer player(&window, Options{});
    player.open(tone.string());
    ASSERT_EQ(player.playState(), PlayState::Playing);
    ASSERT_TRUE(waitFor([&] { return sound.peakOver(100ms) > 8000; }, 5s)) << "nothing heard";
    // Each level is read after the longest buffer that could still hold the one before.
    const auto levelAfterChange = [&] {
        waitFor([] { return false; }, 400ms);
        return sound.peakOver(300ms);
    };
    const int full = levelAfterChange();
    EXPECT_NEAR(full, 16000, 800);

    player.setVolume(50);
    const int half = levelAfterChange();
    EXPECT_NEAR(double(half) / full, 0.125, 0.02) << half << " against " << full;
    const std::string streams = sound.streams().toStdString();
    EXPECT_NE(streams.find("application.name = \"pelumo\""), std::string::npos) << streams;
    EXPECT_NE(streams.find("/  50%"), std::string::npos) << streams;
    EXPECT_EQ(player.volume(), 50);

    QToolButton* mute = muteButton(player.widget());
    ASSERT_TRUE(mute);
    mute->click();
    EXPECT_LT(levelAfterChange(), 50) << "muted";
    mute->click();
    EXPECT_NEAR(double(levelAfterChange()) / full, 0.125, 0.02) << "unmuted at the same volume";
    player.stop();
    std::filesystem::remove(tone);
}

} // namespace
} // namespace player::mpv
