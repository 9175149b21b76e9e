#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_arguments.h"
#include "app/desktop_citizen.h"
#include "app/main_window_binding.h"
#include "playback/player_input.h"
#include "playlist/open_with.h"
#include "shell/command_line.h"
#include "shell/media_controls.h"
#include "shell/startup.h"
#include "toolkit/error_box.h"
#include "toolkit/qt/qt_clock.h"
#include "toolkit/qt/qt_desktop.h"
#include "toolkit/qt/qt_files.h"
#include "toolkit/qt/qt_fonts.h"
#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/qt_input.h"
#include "toolkit/qt/qt_instance.h"
#include "toolkit/qt/qt_paths.h"
#include "toolkit/qt/qt_random.h"
#include "toolkit/qt/qt_signals.h"
#include "ui/main_window.h"

#ifdef PELUMO_HAVE_MPV
#include "player/mpv/mpv_player.h"
#else
#include "player/fake/fake_player.h"
#endif

namespace {

// Where an X server is reachable besides a Wayland compositor (XWayland), the program runs on X:
// a Wayland client can neither place its own window nor keep it above others, and the stored
// window position and the always-on-top option need both. Natively on Wayland only where there
// is no X; a platform the user names in QT_QPA_PLATFORM is left as it is. Before the application
// object exists, which reads the variable.
void choosePlatform() {
    const char* named = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if ((named && *named) || !display || !*display)
        return;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

constexpr const char* noDisplay = "pelumo: no X or Wayland display to show the window on\n";

// Whether there is a display to try: an X or a Wayland display is named, or the user has named
// a platform of Qt's that needs neither (offscreen, vnc...).
bool displayNamed() {
    const char* named = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = named ? named : "";
    if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
        return true;
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

// While the application object connects to the display, Qt's messages are held back: a display
// that is named but cannot be reached ends the start in Qt's fatal message, and the user then
// reads the program's one line and the exit status 1 instead of Qt's lines and an abort. Once
// connected, what was held is told as Qt would have told it.
class DisplayConnection {
public:
    DisplayConnection() { previous_ = qInstallMessageHandler(&DisplayConnection::hold); }
    ~DisplayConnection() {
        qInstallMessageHandler(previous_);
        for (const Held& m : held_) {
            if (previous_)
                previous_(m.type, QMessageLogContext(), m.text);
            else
                std::fprintf(stderr, "%s\n", qPrintable(m.text));
        }
        held_.clear();
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

private:
    struct Held {
        QtMsgType type;
        QString text;
    };
    static void hold(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fputs(noDisplay, stderr);
            std::_Exit(1);
        }
        held_.push_back({type, text});
    }
    static inline std::vector<Held> held_;
    static inline QtMessageHandler previous_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    // The command line first: --help, --version and an unknown option end the start here,
    // before a display is opened, the lock is taken or a file is looked at. Arguments that are
    // refused (a URL) are reported and the others still count.
    const shell::CommandLine command = app::readCommandArguments(argc, argv, PELUMO_VERSION);
    for (const std::string& line : command.complaints)
        std::fprintf(stderr, "%s\n", line.c_str());
    if (command.action != shell::CommandAction::Run) {
        std::fputs(command.output.c_str(), stdout);
        // "pelumo --help >/dev/full" must not look as if it had worked.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fputs("pelumo: cannot write to standard output\n", stderr);
            return 1;
        }
        return command.exitStatus;
    }

    if (!displayNamed()) {
        std::fputs(noDisplay, stderr);
        return 1;
    }
    choosePlatform();
    const bool sessionBus = app::DesktopCitizen::sessionBusPresent();
    app::DesktopCitizen::keepBusFromLaunching(sessionBus);
    // The command line is the program's own: Qt's options (-platform, -style...) are not taken
    // from it, and a file named like one is a file. Qt sees the program's name only.
    int qtArgc = 1;
    std::optional<DisplayConnection> connecting(std::in_place);
    QApplication app(qtArgc, argv);
    connecting.reset();
    // The list of the machine's fonts is read while the window is being built (Qt's font
    // database may be used from any thread); the first text measured would read it otherwise.
    // Where no font can show Japanese, one line on stderr says what to install. Joined before
    // the application object goes, on every way out of main.
    std::jthread fontList([] { toolkit::qt::readFontList(); });
    // The engine parses numbers the C way; Qt has just set the locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Pelumo"));
    // The installed desktop entry's name: desktops match the window to its entry and icon by it.
    QApplication::setDesktopFileName(QStringLiteral("io.github.pelumo.Pelumo"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt's own texts (the standard buttons of boxes, the file dialogs, the text fields' menus)
    // are Japanese like the rest of the window, whatever the user's locale, from Qt's Japanese
    // translation (qt6-translations-l10n; without it they stay English). Qt's default locale is
    // Japanese as well, which names the file types in the file dialogs; the dialogs are always
    // Qt's own, since a desktop's native dialog would speak the user's language. Loading maps
    // the file: some 40 µs at start-up.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    toolkit::qt::QtClock clock;
    toolkit::qt::QtDesktop desktop(clock);
    QApplication::setWindowIcon(desktop.pictureIcon(toolkit::Picture::Disc));
    toolkit::qt::InstanceLock lock("pelumo");
    const bool locked = lock.tryLock();
    // Files given on the command line ("Open with"), resolved above; a second start hands them
    // to the running instance and ends.
    if (!locked && !command.paths.empty())
        return app::DesktopCitizen::forwardToRunning(command.paths) ? 0 : 1;
    desktop.previousInstanceCheck = [locked] { return !locked; };
    toolkit::qt::QtFileSystem files;
    toolkit::qt::QtRandom random;

    // The client area exists before the window record, so that the player can sit in it; the
    // form binding then takes it over as its window's client area.
    auto* client = new QWidget;
    std::unique_ptr<window::MainWindow> m;
    // SIGTERM, SIGHUP and SIGINT end the program as the tray's exit item does: the settings are
    // written, the list file is left as it is, the tray icon goes, the lock is released, and the
    // exit status is 0. Handled on the event loop, so also while a box is open.
    toolkit::qt::ExitSignals exitSignals([&m](int) {
        if (m && !m->ended)
            toolkit::qt::guarded([&m] { shell::exitFromTray(*m); });
    });
#ifdef PELUMO_HAVE_MPV
    // The engine starts on a thread of its own once the window is shown (below). The poll loop's
    // ticks wait for it (3 s at the most), so that the first track's put does not hold up the
    // window's first paint.
    player::mpv::Options engine;
    engine.onReady = [&clock] { clock.releaseTicks(); };
    engine.onNews = [&clock] { clock.wake(); };
    engine.onPictureDoubleClick = [&m] {
        if (m)
            toolkit::qt::guarded([&m] {
                if (!m->ended)
                    playback::pictureDoubleClicked(*m);
            });
    };
    engine.onFullScreenKey = [&m](const QKeyEvent& event) {
        const std::optional<toolkit::KeyPress> key = toolkit::qt::keyPressOf(event);
        bool used = false;
        if (m && key)
            toolkit::qt::guarded([&] {
                if (!m->ended)
                    used = shell::answerFullScreenKey(*m, *key);
            });
        return used;
    };
    engine.onUnavailable = [&clock, &desktop, &m](const std::string& why) {
        // No tick may start a track while the user reads why nothing can be played.
        clock.holdTicks(std::numeric_limits<double>::infinity());
        toolkit::showError(desktop, "再生エンジンを読み込めません\n" + why);
        // Nothing can be played: the program ends as the tray's exit ends it, so that no row is
        // taken out of the list as unplayable.
        if (m && !m->ended)
            toolkit::qt::guarded([&m] { shell::exitFromTray(*m); });
    };
    auto real = std::make_unique<player::mpv::MpvPlayer>(client, engine);
    player::mpv::MpvPlayer& engineHost = *real;
    std::unique_ptr<player::PlacedPlayer> player = std::move(real);
#else
    auto player = std::make_unique<player::FakePlayer>();
#endif

    m = ui::makeMainWindow({desktop, files, random, clock}, *player);
    m->programFolder = toolkit::qt::programFolder();
    m->stateFolder = toolkit::qt::stateFolder();
    auto binding = std::make_unique<app::MainWindowBinding>(*m, desktop, client);

    // The poll loop ticks at its 5 ms while anything happens and ten times a second otherwise.
    clock.setPollPace(m->pollTimer, 100, 1000);
    clock.wakeOnActivity();
#ifdef PELUMO_HAVE_MPV
    clock.holdTicks(3000);
#endif

    toolkit::qt::guarded([&m] { m->mainForm.load(); });
    int code = 0;
    if (!m->ended && !desktop.ended()) {
#ifdef PELUMO_HAVE_MPV
        // Only now that the window is shown: loading the libraries slows the GUI thread down
        // (the loader's lock, and the memory-map changes every other thread of the process has
        // to follow), and the window would come up some 20 ms later. A start that has already
        // ended (a second instance) loads nothing.
        engineHost.startEngine();
#endif
        // Start-up shows the window through its geometry step; a start-up that failed before
        // that still leaves the user a window to close.
        if (!binding->form().window()->isVisible())
            m->mainForm.show();
        // The forwarding and the bus listen before the first track can start: a track that
        // fails opens a box, and while it is open a second start must still find someone to
        // hand its files to.
        app::DesktopCitizen citizen(*m, *player, sessionBus);
        citizen.keepInstance(lock);
        citizen.setWindowHooks([&binding] { binding->form().window()->close(); },
                               [&binding] {
                                   QWidget* w = binding->form().window();
                                   w->raise();
                                   w->activateWindow();
                               });
        toolkit::qt::guarded([&m, &command] { playlist::openWith(*m, command.paths); });
        if (!m->ended && !desktop.ended())
            code = QApplication::exec();
    }

    clock.stop();
    // The engine goes before the window it draws in.
    player.reset();
    binding.reset();
    m.reset();
    return code;
}
