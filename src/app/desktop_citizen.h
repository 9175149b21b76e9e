#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace window {
class MainWindow;
}
namespace player {
class MediaPlayer;
}
namespace toolkit::qt {
class ForwardingServer;
class InstanceLock;
} // namespace toolkit::qt

namespace app {

class Mpris;
class ScreenSaverInhibitor;

// What the program does as a citizen of a Linux desktop, beside its own behaviour: it takes the
// files of later starts, offers its controls on the session bus (MPRIS) and holds off the
// screensaver while a video plays. Created once the window has loaded. Without a session bus
// only the forwarding runs, and nothing is said about the bus.
class DesktopCitizen : public QObject {
    Q_OBJECT
public:
    // 'sessionBus': whether there was a session bus when the program started (see
    // sessionBusPresent()); without one, only the forwarding runs.
    DesktopCitizen(window::MainWindow& m, player::MediaPlayer& player, bool sessionBus,
                   QObject* parent = nullptr);
    ~DesktopCitizen() override;

    // Whether the user has a session bus: an address is set, or the bus socket is in the runtime
    // folder.
    static bool sessionBusPresent();
    // Where there is no session bus, keeps the bus library from trying to launch one when Qt
    // first asks for the bus (Qt's menu bar, accessibility and tray do, before the window shows):
    // that try runs a program and costs several milliseconds of start-up. Call before the
    // application object exists.
    static void keepBusFromLaunching(bool sessionBus);

    static std::vector<std::string> toPaths(const QStringList& files);
    // For a second start: hands the files (absolute paths, as the command line resolved them)
    // to the running instance. False when they could not be handed over.
    static bool forwardToRunning(const std::vector<std::string>& paths);

    // Closes the window as its close box does, and brings it to the front; the binding supplies
    // both (without them the form's own close runs, and nothing is brought to the front).
    void setWindowHooks(std::function<void()> closeWindow, std::function<void()> activateWindow);

    // Keeps the instance findable while it runs: a lock file or forwarding socket taken away (a
    // cleaner of the runtime folder) is made again as soon as their folder changes, and at the
    // latest within a second, so that a later start hands its files to this instance instead of
    // opening a second window. The lock outlives this.
    void keepInstance(toolkit::qt::InstanceLock& lock);

private:
    void poll();

    window::MainWindow& m_;
    player::MediaPlayer& player_;
    toolkit::qt::ForwardingServer* server_ = nullptr;
    Mpris* mpris_ = nullptr;
    ScreenSaverInhibitor* inhibitor_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* keeper_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
};

} // namespace app
