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
class QtClock : public Clock {
public:
    QtClock();
    ~QtClock() override;

    double nowMs() const override;

    // Runs exec (a modal box's or a menu's exec()) while the toolkit timers keep ticking.
    void runModal(const std::function<void()> &exec);

    // Stops every tick for good (the program is ending).
    void stop();
    bool stopped() const { return stopped_; }

protected:
    void scheduleChanged() override;

private:
    void arm(QTimer &timer) const;
    void tick();

    QElapsedTimer elapsed_;
    QTimer main_;
    // The helper timers of the modal levels now open, innermost last.
    std::vector<std::unique_ptr<QTimer>> modal_;
    bool stopped_ = false;
};

} // namespace toolkit::qt
