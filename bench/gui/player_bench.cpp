// Figures of the real player with null outputs: the time a put takes per format, the cost of one
// play-state read, and the CPU used while playing ten seconds of mp3 and of avi, beside the mpv
// program playing the same file in the same run. Prints medians; asserts nothing.
//
//   bench_player_bench [runs]     (default 3 runs of each ten-second playback; 0 skips them)
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "player/mpv/mpv_player.h"

namespace {

using bench::Clock;
using bench::median;
namespace fs = std::filesystem;

double cpuSeconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double selfCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuSeconds(u);
}

// Runs a program to its end; returns its CPU seconds (negative when it could not run).
double childCpu(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return cpuSeconds(u);
}

bool makeTenSecondMedia(const fs::path& dir) {
    const std::string ff = "ffmpeg -hide_banner -loglevel error -y ";
    const std::string out = dir.string();
    const std::string mp3 = ff +
                            "-f lavfi -i sine=frequency=440:duration=10 -ac 2 -ar 44100 "
                            "-c:a libmp3lame -b:a 128k " +
                            out + "/ten.mp3";
    const std::string avi = ff +
                            "-f lavfi -i smptebars=size=320x240:rate=25:duration=10 "
                            "-f lavfi -i sine=frequency=660:duration=10 -c:v mpeg4 -q:v 5 "
                            "-c:a libmp3lame -b:a 128k -ac 2 -ar 44100 " +
                            out + "/ten.avi";
    return std::system(mp3.c_str()) == 0 && std::system(avi.c_str()) == 0;
}

// Plays the file to its end as the program does: a state read every 5 ms from the event loop.
double playerCpu(player::PlacedPlayer& p, const std::string& file) {
    const double before = selfCpu();
    p.open(file);
    while (p.playState() == player::PlayState::Playing) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return selfCpu() - before;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessTold();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 1 ? std::max(0, std::atoi(argv[1])) : 3;
    QWidget window;
    window.resize(800, 600);
    auto player = player::mpv::createPlayer(&window, player::mpv::Options{.nullOutputs = true});
    const std::string data = PELUMO_TEST_DATA;

    // Puts come one at a time, as a user or the end of a track gives them, with the event loop
    // running in between.
    const auto settle = [] {
        const auto until = Clock::now() + std::chrono::milliseconds(100);
        while (Clock::now() < until) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // Two cases: the put replaces a file that still plays (a row chosen by the user), or it
    // follows a stop (as after the end of a track). Once with the null outputs, once with the
    // program's own (the software picture, audio falling back to the null output).
    const auto puts = [&](player::PlacedPlayer& p, const char* outputs) {
        std::printf("put with %s, 100 ms apart (median of 25, ms)   replacing   after a stop\n",
                    outputs);
        for (const char* file :
             {"tone.wav", "tone.mp3", "tune.mid", "bars.avi", "bars.mpg", "bars.mpeg"}) {
            std::vector<double> replacing, afterStop;
            for (int i = 0; i < 50; ++i) {
                const bool stopFirst = i % 2 == 1;
                if (stopFirst)
                    p.stop();
                const auto t0 = Clock::now();
                p.open(data + "/" + file);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                (stopFirst ? afterStop : replacing).push_back(ms);
                if (p.playState() != player::PlayState::Playing)
                    std::printf("  %s did not open\n", file);
                settle();
            }
            std::printf("  %-10s %44.2f %14.2f\n", file, median(replacing), median(afterStop));
        }
        for (const char* file : {"corrupt.mp3", "missing.mp3"}) {
            std::vector<double> ms;
            for (int i = 0; i < 25; ++i) {
                const auto t0 = Clock::now();
                p.open(data + "/" + file);
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                settle();
            }
            std::printf("  %-10s %44.2f  (fails)\n", file, median(ms));
        }
    };
    puts(*player, "null outputs");
    {
        QWidget programWindow;
        programWindow.resize(800, 600);
        programWindow.show();
        auto own = player::mpv::createPlayer(&programWindow, player::mpv::Options{});
        puts(*own, "the program's outputs");
    }

    player->open(data + "/bars.avi");
    std::vector<double> ns;
    constexpr int reads = 2'000'000;
    for (int r = 0; r < 7; ++r) {
        long sum = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < reads; ++i)
            sum += static_cast<int>(player->playState());
        const double total = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        ns.push_back(total / reads);
        if (sum < 0)
            std::printf("?");
    }
    std::printf("play-state read (median of 7 x %d, ns)  %.1f\n", reads, median(ns));
    player->stop();

    if (runs == 0)
        return 0;
    const fs::path dir = fs::temp_directory_path() / ("pelumo_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (!makeTenSecondMedia(dir)) {
        std::printf("CPU: ffmpeg could not make the ten-second media; skipped\n");
        fs::remove_all(dir);
        return 0;
    }
    std::printf("CPU while playing 10 s (median of %d, s)   pelumo     mpv   ratio\n", runs);
    for (const char* name : {"ten.mp3", "ten.avi"}) {
        const std::string file = (dir / name).string();
        std::vector<double> ours, theirs;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(playerCpu(*player, file));
            theirs.push_back(
                childCpu({"mpv", "--no-config", "--really-quiet", "--ao=null", "--vo=null",
                          "--ao-null-buffer=0.05", "--audio-buffer=0.05", file}));
        }
        const double a = median(ours), b = median(theirs);
        std::printf("  %-38s %7.3f %7.3f %7.2f\n", name, a, b, b > 0 ? a / b : 0);
    }
    fs::remove_all(dir);
    return 0;
}
