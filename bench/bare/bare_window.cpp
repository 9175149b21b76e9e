// The yardstick for the program's start-up: the least a Qt Widgets program does to put a window of
// the same kind on the screen. The benchmark times it from exec to the window's map and then ends it.
// Built a second time with PELUMO_BARE_WITH_MPV, it also links libmpv (one call keeps the library
// from being dropped as unused), which shows what loading libmpv alone adds before the first map.
#include <QApplication>
#include <QWidget>

#ifdef PELUMO_BARE_WITH_MPV
#include <mpv/client.h>
#endif

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
#ifdef PELUMO_BARE_WITH_MPV
    window.setWindowTitle(QStringLiteral("bare %1").arg(mpv_client_api_version()));
#else
    window.setWindowTitle(QStringLiteral("bare"));
#endif
    window.resize(400, 300);
    window.show();
    return app.exec();
}
