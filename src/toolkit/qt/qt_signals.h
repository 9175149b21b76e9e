#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace toolkit::qt {

// Turns SIGTERM, SIGHUP and SIGINT into a call on the event loop, so that a request to end the
// program from outside (a session that ends, a terminal closed, Ctrl+C, kill) ends it the way
// the program ends itself, instead of cutting it off wherever it is. The handler only writes one
// byte to a pipe that the event loop watches; 'onSignal' runs from there, once, with the number
// of the signal, also while a modal box or a nested event loop runs. A second of these signals
// that comes after the first ends the process at once (_exit with 128 + its number), so that an
// exit that hangs can still be cut short.
//
// One object at a time; while it lives, the three signals no longer end the process by
// themselves. The former handlers come back when it goes. Elsewhere than on Unix it does
// nothing.
class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override;
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    // Whether the handlers are in place.
    bool installed() const { return notifier_ != nullptr; }

private:
    void readPipe();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    bool delivered_ = false;
};

} // namespace toolkit::qt
