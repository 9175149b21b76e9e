#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace qttest {

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 2000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets queued window-system events arrive.
inline void settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents();
}

} // namespace qttest
