#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/timer.h"

namespace toolkit::qt {

// The toolkit's clock on the Qt event loop. One single-shot precise QTimer is armed for the
// earliest due tick whenever the schedule changes. A QTimer never re-enters its own slot while that
// slot sits in a nested exec(), so every modal box runs through runModal(), which keeps a helper
// timer of its own ticking the toolkit timers until the box returns (one helper per modal level).
//
// A poll timer (the main window's 5 ms loop) ticks at its interval only while something may
// change what it looks at: for a while after wake(), which input, window-system events and the
// player's news call. Once nothing has happened for that long it ticks every quiet period instead,
// so an idle program does not wake 200 times a second. Its handler reads everything afresh and
// measures no time, so a tick rate is all that changes.
class QtClock : public Clock {
public:
    QtClock();
    ~QtClock() override;

    double nowMs() const override;

    // Paces 'poll' as above: its own interval for 'busyMs' after each wake, 'quietMs' otherwise.
    void setPollPace(const Timer& poll, double quietMs, double busyMs);
    // Something happened that a poll may react to: the poll ticks at once and then at its
    // interval for a while.
    void wake();
    // Wakes the clock on every input and window event of the application.
    void wakeOnActivity();
    // Delivers no tick until releaseTicks(), or until 'maxMs' have passed.
    void holdTicks(double maxMs);
    void releaseTicks();

    // Runs exec (a modal box's or a menu's exec()) while the toolkit timers keep ticking.
    void runModal(const std::function<void()>& exec);

    // Stops every tick for good (the program is ending).
    void stop();
    bool stopped() const { return stopped_; }

protected:
    void scheduleChanged() override;

private:
    void arm(QTimer& timer) const;
    void tick();
    bool quiet() const;

    const Timer* poll_ = nullptr;
    double quietMs_ = 0;
    double busyMs_ = 0;
    double busyUntil_ = 0;
    bool held_ = false;
    double heldUntil_ = 0;
    std::unique_ptr<QObject> activityFilter_;

    QElapsedTimer elapsed_;
    QTimer main_;
    // The helper timers of the modal levels now open, innermost last.
    std::vector<std::unique_ptr<QTimer>> modal_;
    bool stopped_ = false;
};

} // namespace toolkit::qt
