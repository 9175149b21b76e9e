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

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using testing::waitFor;

// A private sound server: its socket, runtime and state live in a temporary folder, so nothing
// reaches the machine's own server or device. The environment points this process at it, and
// the PipeWire output, which the player tries first, at a folder where no server listens.
class SoundServer {
public:
    SoundServer() {
        const QString folder = dir_.path();
        socket_ = folder + "/native";
        env_ = {{"PULSE_SERVER", "unix:" + socket_},
                {"PULSE_RUNTIME_PATH", folder + "/runtime"},
                {"PULSE_STATE_PATH", folder + "/state"},
                {"PIPEWIRE_RUNTIME_DIR", folder + "/runtime"},
                {"PIPEWIRE_REMOTE", "no-server"}};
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
        if (!waitFor([&] { return QFile::exists(socket_); }, testing::deadline))
            return;
        for (const auto& [name, value] : env_) {
            saved_.emplace_back(name, qgetenv(name.toUtf8().constData()));
            qputenv(name.toUtf8().constData(), value.toUtf8());
        }
        recorder_.setProcessEnvironment(env);
        recorder_.start("parec", {"-d", "test.monitor", "--format=s16le", "--rate=8000",
                                  "--channels=1", "--latency-msec=10", "--raw"});
        up_ = recorder_.waitForStarted(30000);
    }
    ~SoundServer() {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.toUtf8().constData());
            else
                qputenv(name.toUtf8().constData(), value);
        }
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
        pactl.waitForFinished(30000);
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }

private:
    QTemporaryDir dir_;
    QString socket_;
    std::vector<std::pair<QString, QString>> env_;
    std::vector<std::pair<QString, QByteArray>> saved_;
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
