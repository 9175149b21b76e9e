// The yardstick for the program's start-up: the least a Qt Widgets program does to put a window of
// the same kind on the screen. The benchmark times it from exec to the window's map and then ends it.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
