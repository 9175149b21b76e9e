#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "player/mpv/engine_support.h"

namespace player::mpv::testing {

// A private sound server: its socket, runtime and state live in a temporary folder, so nothing
// reaches the machine's own server or device. The environment points this process at it, and
// the PipeWire output, which the player tries first, at a folder where no server listens. Its one
// sink is a null sink of 8000 samples a second whose monitor is recorded.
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
        env.insert("XDG_RUNTIME_DIR", folder + "/runtime");
        for (const auto& [name, value] : env_)
            env.insert(name, value);
        server_.setProcessEnvironment(env);
        recorder_.setProcessEnvironment(env);
        if (!start())
            return;
        for (const auto& [name, value] : env_) {
            saved_.emplace_back(name, qgetenv(name.toUtf8().constData()));
            qputenv(name.toUtf8().constData(), value.toUtf8());
        }
        up_ = true;
    }
    ~SoundServer() {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.toUtf8().constData());
            else
                qputenv(name.toUtf8().constData(), value);
        }
        stop(false);
    }
    bool up() const { return up_; }
    // Whether the server and its recorder are installed here.
    static bool available() {
        return !QStandardPaths::findExecutable("pulseaudio").isEmpty() &&
               !QStandardPaths::findExecutable("parec").isEmpty();
    }

    // Ends the server and its recorder: killed (SIGKILL, by their process ids) as a crash or a
    // restart by the desktop ends them, or asked to end.
    void stop(bool kill) {
        for (QProcess* p : {&recorder_, &server_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            if (kill)
                p->kill();
            else
                p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
    }
    // Starts the server (again, on the same socket) and its recorder; false when either did not
    // come up in time.
    bool start() {
        // A killed server leaves its socket behind: the new one is up when it has made its own.
        QFile::remove(socket_);
        server_.start("pulseaudio",
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                       "--log-target=stderr", "-L", "module-null-sink sink_name=test rate=8000",
                       "-L",
                       "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"});
        if (!waitFor([&] { return QFile::exists(socket_); }, deadline))
            return false;
        recorder_.start("parec", {"-d", "test.monitor", "--format=s16le", "--rate=8000",
                                  "--channels=1", "--latency-msec=10", "--raw"});
        return recorder_.waitForStarted(30000);
    }

    // The loudest sample the sink plays over the next 'span', after what was recorded before.
    int peakOver(std::chrono::milliseconds span) {
        recorder_.readAll();
        QByteArray data;
        waitFor(
            [&] {
                data += recorder_.readAll();
                return data.size() >= 2 * 8 * span.count();
            },
            span + std::chrono::seconds(2));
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

} // namespace player::mpv::testing
