#include "toolkit/qt/qt_clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "toolkit/qt/qt_guard.h"

namespace toolkit::qt {

namespace {

// The events after which the program's state may differ from what the poll saw last: the user's
// input, the window manager's changes, drops, and activity on the program's own sockets (files
// handed over by a later start). Pointer motion alone changes nothing and is left out.
bool isActivity(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::Expose:
    case QEvent::SockAct:
        return true;
    default:
        return false;
    }
}

class ActivityFilter : public QObject {
public:
    explicit ActivityFilter(QtClock& clock) : clock_(clock) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (isActivity(event->type()))
            clock_.wake();
        return QObject::eventFilter(watched, event);
    }

private:
    QtClock& clock_;
};

} // namespace

QtClock::QtClock() {
    skipMissedTicks_ = true;
    elapsed_.start();
    main_.setSingleShot(true);
    main_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&main_, &QTimer::timeout, [this] { tick(); });
}

QtClock::~QtClock() {
    stopped_ = true;
    if (activityFilter_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(activityFilter_.get());
}

void QtClock::setPollPace(const Timer& poll, double quietMs, double busyMs) {
    poll_ = &poll;
    quietMs_ = quietMs;
    busyMs_ = busyMs;
    busyUntil_ = nowMs() + busyMs;
    scheduleChanged();
}

bool QtClock::quiet() const {
    return poll_ && nowMs() >= busyUntil_;
}

void QtClock::wake() {
    const bool wasQuiet = quiet();
    busyUntil_ = nowMs() + busyMs_;
    if (wasQuiet)
        scheduleChanged();
}

void QtClock::wakeOnActivity() {
    if (activityFilter_ || !QCoreApplication::instance())
        return;
    activityFilter_ = std::make_unique<ActivityFilter>(*this);
    QCoreApplication::instance()->installEventFilter(activityFilter_.get());
}

void QtClock::holdTicks(double maxMs) {
    held_ = true;
    heldUntil_ = nowMs() + maxMs;
    scheduleChanged();
}

void QtClock::releaseTicks() {
    if (!held_)
        return;
    held_ = false;
    wake();
    scheduleChanged();
}

double QtClock::nowMs() const {
    return static_cast<double>(elapsed_.nsecsElapsed()) / 1e6;
}

void QtClock::stop() {
    stopped_ = true;
    main_.stop();
    for (auto& t : modal_)
        t->stop();
}

void QtClock::arm(QTimer& timer) const {
    double due = nextDue();
    if (quiet()) {
        // The poll's next tick is a quiet period after its last one.
        due = std::numeric_limits<double>::infinity();
        for (const Timer* t : timers()) {
            if (!t->enabled() || !(t->interval() > 0))
                continue;
            const double d =
                t == poll_ ? std::max(t->due(), t->due() - t->interval() + quietMs_) : t->due();
            due = std::min(due, d);
        }
    }
    if (held_)
        due = std::max(due, heldUntil_);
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
    for (auto& t : modal_)
        arm(*t);
}

void QtClock::tick() {
    if (stopped_)
        return;
    if (held_ && nowMs() >= heldUntil_)
        held_ = false;
    if (held_) {
        scheduleChanged();
        return;
    }
    guarded([this] { runDue(); });
    scheduleChanged();
}

void QtClock::runModal(const std::function<void()>& exec) {
    auto helper = std::make_unique<QTimer>();
    helper->setSingleShot(true);
    helper->setTimerType(Qt::PreciseTimer);
    QObject::connect(helper.get(), &QTimer::timeout, [this] { tick(); });
    QTimer* mine = helper.get();
    modal_.push_back(std::move(helper));
    arm(*mine);
    struct Pop {
        std::vector<std::unique_ptr<QTimer>>& levels;
        QTimer* mine;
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
