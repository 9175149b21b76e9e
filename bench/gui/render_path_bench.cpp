// What each picture costs: a video played in a 1920x1080 window by the real player, drawn by
// mpv's software renderer and by its OpenGL renderer (PELUMO_VIDEO_OUTPUT), in alternating
// rounds in one process. Prints the process's CPU (percent of one core) over a window of the
// track and the frames mpv dropped in it; asserts nothing. Run it on an X server (Xvfb's GLX is
// Mesa's llvmpipe, a software rasteriser). The pictures measured and the picture's size can be
// given (run_all.py measures the software one at each clip's own size).
//
//   bench_render_path_bench VIDEO [seconds per round, 8] [rounds, 2] [software,opengl]
//                           [WIDTHxHEIGHT, 1920x1080]
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "player/mpv/mpv_player.h"
#include "player/mpv/player_widget.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for a while, idle between events as the program's is.
void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VIDEO [seconds] [rounds] [outputs] [WIDTHxHEIGHT]\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const char* video = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 8;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 2;
    std::vector<std::string> outputs;
    {
        std::stringstream list(argc > 4 ? argv[4] : "software,opengl");
        for (std::string name; std::getline(list, name, ',');)
            outputs.push_back(name);
    }
    int width = 1920, height = 1080;
    if (argc > 5 && std::sscanf(argv[5], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "size %s is not WIDTHxHEIGHT\n", argv[5]);
        return 2;
    }
    std::printf("%-9s %8s %8s %8s %8s\n", "picture", "CPU %", "drawn/s", "dropped", "delayed");
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& name : outputs) {
            const char* output = name.c_str();
            setenv("PELUMO_VIDEO_OUTPUT", output, 1);
            // In the program's order: the player inside the window before it shows, the engine
            // started once it has.
            QWidget window;
            window.setGeometry(0, 0, width, height);
            player::mpv::MpvPlayer player(&window, {});
            player.setShowControls(false);
            player.setShowPositionControls(false);
            player.widget()->setGeometry(0, 0, width, height);
            window.show();
            player.startEngine();
            runFor(1);
            player.open(video);
            // The picture at the given size, without the bar (the program's window is the
            // picture's size plus the bar's).
            player.widget()->setGeometry(0, 0, width, height);
            runFor(2); // the first frames, the decoder's and the renderer's start
            const auto dropped0 = player.engineCount("frame-drop-count") +
                                  player.engineCount("decoder-frame-drop-count");
            const auto delayed0 = player.engineCount("vo-delayed-frame-count");
            const auto drawn0 = player.widget()->picture()->framesDrawn();
            const double cpu0 = cpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            runFor(seconds);
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const double cpu = 100 * (cpuSeconds() - cpu0) / wall;
            const auto dropped = player.engineCount("frame-drop-count") +
                                 player.engineCount("decoder-frame-drop-count") - dropped0;
            const auto delayed = player.engineCount("vo-delayed-frame-count") - delayed0;
            const double drawn = double(player.widget()->picture()->framesDrawn() - drawn0) / wall;
            std::printf("%-9s %8.0f %8.1f %8lld %8lld\n", output, cpu, drawn,
                        static_cast<long long>(dropped), static_cast<long long>(delayed));
            std::fflush(stdout);
        }
    }
    return 0;
}
