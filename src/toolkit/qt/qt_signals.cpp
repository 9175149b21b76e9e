#include "toolkit/qt/qt_signals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace toolkit::qt {

#ifdef Q_OS_UNIX
namespace {

constexpr std::array<int, 3> exitSignals = {SIGTERM, SIGHUP, SIGINT};

// Shared with the handler, which may run on any thread of the process at any moment.
int pipeRead = -1;
int pipeWrite = -1;
volatile std::sig_atomic_t requested = 0;
struct sigaction previous[exitSignals.size()];

extern "C" void onExitSignal(int signo) {
    // The three signals are blocked while this runs, so the test and the set below cannot be
    // split by another of them.
    if (requested)
        ::_exit(128 + signo);
    requested = 1;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // The pipe does not block: with a byte waiting already, the loop will see that one.
    [[maybe_unused]] const ssize_t n = ::write(pipeWrite, &byte, 1);
    errno = saved;
}

} // namespace
#endif

ExitSignals::ExitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
#ifdef Q_OS_UNIX
    int fds[2];
    if (pipeWrite >= 0 || ::pipe(fds) != 0)
        return;
    for (int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    pipeRead = fds[0];
    pipeWrite = fds[1];
    requested = 0;
    struct sigaction sa {};
    sa.sa_handler = onExitSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int signo : exitSignals)
        sigaddset(&sa.sa_mask, signo);
    for (std::size_t i = 0; i < exitSignals.size(); ++i)
        ::sigaction(exitSignals[i], &sa, &previous[i]);
    notifier_ = new QSocketNotifier(pipeRead, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ExitSignals::readPipe);
#endif
}

ExitSignals::~ExitSignals() {
#ifdef Q_OS_UNIX
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < exitSignals.size(); ++i)
        ::sigaction(exitSignals[i], &previous[i], nullptr);
    delete notifier_;
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
#endif
}

void ExitSignals::readPipe() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    ssize_t n;
    do
        n = ::read(pipeRead, &byte, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1 || delivered_)
        return;
    delivered_ = true;
    if (onSignal_)
        onSignal_(byte);
#endif
}

} // namespace toolkit::qt
