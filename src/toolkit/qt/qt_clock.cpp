#include "toolkit/qt/qt_clock.h"

#include <climits>
#include <cmath>

#include "toolkit/qt/qt_guard.h"

namespace toolkit::qt {

QtClock::QtClock() {
    skipMissedTicks_ = true;
    elapsed_.start();
    main_.setSingleShot(true);
    main_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&main_, &QTimer::timeout, [this] { tick(); });
}

QtClock::~QtClock() {
    stopped_ = true;
}

double QtClock::nowMs() const {
    return static_cast<double>(elapsed_.nsecsElapsed()) / 1e6;
}

void QtClock::stop() {
    stopped_ = true;
    main_.stop();
    for (auto &t : modal_)
        t->stop();
}

void QtClock::arm(QTimer &timer) const {
    const double due = nextDue();
    if (stopped_ || !std::isfinite(due)) {
        timer.stop();
        return;
    }
    const double wait = std::ceil(due - nowMs());
    timer.start(wait <= 0 ? 0 : wait >= INT_MAX ? INT_MAX : static_cast<int>(wait));
}

void QtClock::scheduleChanged() {
    // A timer whose slot is under way (sitting in a modal box) does not fire until it returns;
    // arming it anyway is harmless, and the innermost helper takes the ticks meanwhile.
    arm(main_);
    for (auto &t : modal_)
        arm(*t);
}

void QtClock::tick() {
    if (stopped_)
        return;
    guarded([this] { runDue(); });
    scheduleChanged();
}

void QtClock::runModal(const std::function<void()> &exec) {
    auto helper = std::make_unique<QTimer>();
    helper->setSingleShot(true);
    helper->setTimerType(Qt::PreciseTimer);
    QObject::connect(helper.get(), &QTimer::timeout, [this] { tick(); });
    QTimer *mine = helper.get();
    modal_.push_back(std::move(helper));
    arm(*mine);
    struct Pop {
        std::vector<std::unique_ptr<QTimer>> &levels;
        QTimer *mine;
        ~Pop() {
            for (auto it = levels.begin(); it != levels.end(); ++it)
                if (it->get() == mine) {
                    levels.erase(it);
                    break;
                }
        }
    } pop{modal_, mine};
    exec();
}

} // namespace toolkit::qt
