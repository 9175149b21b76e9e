// The software picture of a video's first frame, as the widget paints it: the real player opens
// the video in a picture of the given size (the video's own, for a conversion without scaling),
// holds it paused on the first frame, and the picture is grabbed into a PNG. run_all.py compares
// it with a full-chroma conversion of the same frame (PSNR). Asserts nothing. Runs on any
// platform with a software picture (offscreen too).
//
//   bench_picture_frame_bench VIDEO WIDTH HEIGHT OUT.png
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "player/mpv/mpv_player.h"
#include "player/mpv/player_widget.h"

namespace {

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s VIDEO WIDTH HEIGHT OUT.png\n", argv[0]);
        return 2;
    }
    const QSize size(std::atoi(argv[2]), std::atoi(argv[3]));
    setenv("PELUMO_VIDEO_OUTPUT", "software", 1);
    QApplication app(argc, argv);
    QWidget window;
    window.resize(size);
    player::mpv::MpvPlayer player(&window, {});
    player.setShowControls(false);
    player.setShowPositionControls(false);
    window.show();
    player.startEngine();
    runFor(200);
    player.open(argv[1]);
    player.pause();
    player.widget()->setGeometry(0, 0, size.width(), size.height());
    for (int i = 0; i < 40 && player.widget()->picture()->framesDrawn() == 0; ++i)
        runFor(50);
    runFor(300);
    const QImage frame = player.widget()->video()->grab().toImage();
    if (!frame.save(QString::fromLocal8Bit(argv[4]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    std::printf("%dx%d picture of %s in %s\n", frame.width(), frame.height(), argv[1], argv[4]);
    return 0;
}
