// What a seek costs the caller on the real player with null outputs: the time the seek call takes
// (it returns once mpv has landed), playing and paused, through the player and through the control
// bar's keys, beside bare libmpv doing the same seek on the same file in the same run (the seek
// command, then the wait for its PLAYBACK_RESTART). Prints medians and the worst; asserts nothing.
//
//   bench_seek_bench [seeks]     (default 40 of each kind)
#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "player/mpv/engine_support.h"
#include "player/mpv/mpv_player.h"
#include "player/mpv/player_widget.h"

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;
using bench::pump;
namespace fs = std::filesystem;

// The place of the i-th seek in a 20-second track: spread over it, never twice the same.
double place(int i) {
    return 0.5 + (i * 7 % 38) * 0.5;
}

void row(const char* what, const std::vector<double>& ms, double bare) {
    const double m = median(ms);
    std::printf("  %-34s %8.2f %8.2f %8.2f\n", what, m,
                ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()), bare > 0 ? m / bare : 0);
}

// Bare libmpv with the same null outputs: the least a seek can cost on this file.
std::vector<double> bareSeeks(const std::string& file, int seeks) {
    std::string error;
    const auto libs = player::mpv::openEngineLibraries(player::mpv::LibraryNames{}, error);
    if (!libs)
        return {};
    const auto& api = libs->mpv;
    mpv_handle* h = api.mpv_create();
    for (const auto& [k, v] : {std::pair{"config", "no"},
                               {"ao", "null"},
                               {"vo", "null"},
                               {"ao-null-buffer", "0.05"},
                               {"audio-buffer", "0.05"},
                               {"idle", "yes"},
                               {"keep-open", "yes"}})
        api.mpv_set_option_string(h, k, v);
    std::vector<double> ms;
    if (api.mpv_initialize(h) >= 0) {
        const char* load[] = {"loadfile", file.c_str(), nullptr};
        api.mpv_command(h, load);
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until &&
               api.mpv_wait_event(h, 1)->event_id != MPV_EVENT_FILE_LOADED) {
        }
        for (int i = 0; i < seeks; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // What is queued comes from before, the landing of the seek before among it.
            while (api.mpv_wait_event(h, 0)->event_id != MPV_EVENT_NONE) {
            }
            const std::string to = std::to_string(place(i));
            const char* seek[] = {"seek", to.c_str(), "absolute", nullptr};
            const auto t0 = Clock::now();
            api.mpv_command(h, seek);
            while (msSince(t0) < 5000 &&
                   api.mpv_wait_event(h, 1)->event_id != MPV_EVENT_PLAYBACK_RESTART) {
            }
            ms.push_back(msSince(t0));
        }
    }
    api.mpv_terminate_destroy(h);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessTold();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int seeks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const fs::path track = player::mpv::testing::toneWav(20, 440, 8000);

    QWidget window;
    window.resize(800, 600);
    player::mpv::MpvPlayer p(&window, player::mpv::Options{.nullOutputs = true});
    p.open(track.string());
    pump(std::chrono::milliseconds(200));

    // A seek that waits out its time limit can let the track run to its end: it opens again
    // (outside the timing).
    const auto ready = [&] {
        pump(std::chrono::milliseconds(30));
        if (!p.seekable()) {
            p.open(track.string());
            pump(std::chrono::milliseconds(100));
        }
    };
    std::vector<double> playing, paused, bar;
    for (int i = 0; i < seeks; ++i) {
        ready();
        const auto t0 = Clock::now();
        p.seek(place(i));
        playing.push_back(msSince(t0));
    }
    QSlider* seekBar = nullptr;
    for (QSlider* s : p.widget()->findChildren<QSlider*>())
        if (s->accessibleName() == QStringLiteral("再生位置"))
            seekBar = s;
    for (int i = 0; i < seeks && seekBar; ++i) {
        ready();
        QKeyEvent key(QEvent::KeyPress, i % 2 ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
        const auto t0 = Clock::now();
        QCoreApplication::sendEvent(seekBar, &key);
        bar.push_back(msSince(t0));
    }
    for (int i = 0; i < seeks; ++i) {
        ready();
        p.pause();
        const auto t0 = Clock::now();
        p.seek(place(i));
        paused.push_back(msSince(t0));
    }
    p.stop();
    const std::vector<double> bare = bareSeeks(track.string(), seeks);
    const double bareMedian = median(bare);

    std::printf("seek in a 20 s WAV, %d each (ms)       median    worst  / libmpv\n", seeks);
    row("player, playing", playing, bareMedian);
    row("player, paused", paused, bareMedian);
    row("control bar, Page Up/Down, playing", bar, bareMedian);
    row("bare libmpv, playing", bare, bareMedian);
    fs::remove(track);
    return 0;
}
