#include "app/desktop_citizen.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "app/mpris.h"
#include "app/screensaver.h"
#include "player/media_player.h"
#include "playlist/open_with.h"
#include "toolkit/qt/qt_forwarding.h"
#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/qt_instance.h"
#include "ui/main_window.h"

namespace app {

namespace {

// How long a second start waits for the running instance to take its files; an instance that
// is itself still starting listens within this time.
constexpr int kForwardTimeoutMs = 5000;
// How often the screensaver's hold is looked at.
constexpr int kPollMs = 200;
// How often the lock file and the socket are looked at.
constexpr int kKeepMs = 1000;

} // namespace

// Only a bus that is there is used: with neither an address nor the user's bus socket, the bus
// library would try to launch one.
bool DesktopCitizen::sessionBusPresent() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void DesktopCitizen::keepBusFromLaunching(bool sessionBus) {
    // An address of a transport the library does not know fails at once, without a program run
    // or a file looked at.
    if (!sessionBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

DesktopCitizen::DesktopCitizen(window::MainWindow& m, player::MediaPlayer& player, bool sessionBus,
                               QObject* parent)
    : QObject(parent), m_(m), player_(player) {
    auto* server = new toolkit::qt::ForwardingServer(toolkit::qt::currentUser(), this);
    if (server->listen(toolkit::qt::defaultForwardingSocketPath())) {
        server_ = server;
        connect(server_, &toolkit::qt::ForwardingServer::filesReceived, this,
                [this](const QStringList& files) {
                    if (!m_.ended)
                        toolkit::qt::guarded([&] { playlist::openWith(m_, toPaths(files)); });
                });
    } else {
        delete server;
    }

    if (!sessionBus)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto* mpris = new Mpris(m_, player_, this);
    if (mpris->registerOn(bus))
        mpris_ = mpris;
    else
        delete mpris;
    inhibitor_ = new ScreenSaverInhibitor(bus, this);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &DesktopCitizen::poll);
    timer_->start(kPollMs);
    // The program leaves its event loop when it ends; the screensaver is given back then.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        timer_->stop();
        inhibitor_->release();
    });
}

DesktopCitizen::~DesktopCitizen() {
    if (inhibitor_)
        inhibitor_->release();
}

void DesktopCitizen::setWindowHooks(std::function<void()> closeWindow,
                                    std::function<void()> activateWindow) {
    if (!mpris_)
        return;
    mpris_->closeWindow = std::move(closeWindow);
    mpris_->activateWindow = std::move(activateWindow);
}

void DesktopCitizen::keepInstance(toolkit::qt::InstanceLock& lock) {
    delete keeper_;
    delete watcher_;
    keeper_ = new QTimer(this);
    // The folders are watched, so that what is taken away is put back at once, before a start
    // that comes right after the cleaner looks; the timer catches a folder that went as a whole.
    watcher_ = new QFileSystemWatcher(this);
    const auto keep = [this, &lock] {
        // The socket follows the lock: an instance that no longer holds it leaves the socket to
        // the one that does.
        if (m_.ended || !lock.keep() || !server_)
            return;
        const QString socket = toolkit::qt::forwardingSocketPath(lock.folder());
        server_->keepListening(socket);
        for (const QString& folder :
             {QString::fromStdString(lock.folder()), QFileInfo(socket).absolutePath()}) {
            if (!folder.isEmpty() && !watcher_->directories().contains(folder))
                watcher_->addPath(folder);
        }
    };
    connect(keeper_, &QTimer::timeout, this, keep);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, keep);
    keep();
    keeper_->start(kKeepMs);
}

void DesktopCitizen::poll() {
    if (m_.ended) {
        timer_->stop();
        inhibitor_->release();
        return;
    }
    inhibitor_->setHeld(screensaverHeld(player_.playState(), player_.fileName(),
                                        m_.mainForm.windowState(), m_.mainForm.visible()));
}

std::vector<std::string> DesktopCitizen::toPaths(const QStringList& files) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const QString& f : files)
        paths.push_back(f.toStdString());
    return paths;
}

bool DesktopCitizen::forwardToRunning(const std::vector<std::string>& paths) {
    QStringList files;
    files.reserve(static_cast<qsizetype>(paths.size()));
    for (const std::string& p : paths)
        files.append(QString::fromStdString(p));
    return toolkit::qt::forwardFiles(toolkit::qt::defaultForwardingSocketPath(), files,
                                     kForwardTimeoutMs) == toolkit::qt::ForwardResult::Delivered;
}

} // namespace app
