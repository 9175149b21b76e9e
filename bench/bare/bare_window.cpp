// The yardstick for the program's start-up: the least a Qt Widgets program does to put a window of
// the same kind on the screen. The benchmark times it from exec to the window's map and then ends
// it. Built a second time with PELUMO_BARE_WITH_MPV, it also links libmpv (one call keeps the
// library from being dropped as unused), which shows what loading libmpv alone adds before the
// first map. Built with PELUMO_BARE_WITH_MENUS, it is a main window with the program's menu bar
// captions and nothing else: what drawing Japanese text at all costs before the first map (fonts,
// fallback).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

#ifdef PELUMO_BARE_WITH_MPV
#include <mpv/client.h>
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
#ifdef PELUMO_BARE_WITH_MENUS
    QMainWindow window;
    for (const char* caption :
         {"ﾌｧｲﾙ(&O)", "設定(&H)", "ﾌﾙｽｸﾘｰﾝ切替(Esc)", "次へ(&Z)", "About(&A)"})
        window.menuBar()->addMenu(QString::fromUtf8(caption));
#else
    QWidget window;
#endif
#ifdef PELUMO_BARE_WITH_MPV
    window.setWindowTitle(QStringLiteral("bare %1").arg(mpv_client_api_version()));
#else
    window.setWindowTitle(QStringLiteral("bare"));
#endif
    window.resize(400, 300);
    window.show();
    return app.exec();
}
