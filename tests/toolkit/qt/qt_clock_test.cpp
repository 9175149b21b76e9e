#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWidget>

#include "toolkit/qt/qt_clock.h"
#include "toolkit/qt/qt_test_util.h"

namespace toolkit::qt {
namespace {

// Runs the event loop for about 'ms'.
void runFor(int ms) {
    qttest::waitFor([] { return false; }, ms);
}

// A quiet period far beyond any deadline below: a poll that comes within one came from a wake,
// however loaded the machine.
constexpr int kLongQuietMs = 600000;
// How long a check may wait for a tick that is due at once.
constexpr int kDeadlineMs = 10000;

struct PacedClock {
    explicit PacedClock(int quietMs = kLongQuietMs, int busyMs = 200) {
        poll.onTimer = [this] { ++polls; };
        other.onTimer = [this] { ++others; };
        poll.attach(clock);
        other.attach(clock);
        // Busy for 'busyMs' after a wake; a quiet poll once every 'quietMs'.
        clock.setPollPace(poll, quietMs, busyMs);
    }
    QtClock clock;
    Timer poll{"poll", 5, true};
    Timer other{"other", 50, true};
    int polls = 0;
    int others = 0;
};

// Busy, the poll ticks at its own interval; quiet, once a quiet period; a wake brings a tick at
// once and the busy pace back. The other timer keeps its interval throughout. The busy time is
// long and the checks wait for counts rather than expect them by a deadline, so that a loaded
// machine, which delivers fewer ticks, still tells busy from quiet.
TEST(QtClockPace, PollTicksAtItsIntervalOnlyWhileBusy) {
    PacedClock c(kLongQuietMs, 3000);
    EXPECT_TRUE(qttest::waitFor([&] { return c.polls >= 8; }, 2800))
        << "busy after the pace was set: " << c.polls;

    runFor(3200); // the busy time runs out
    const int quietStart = c.polls;
    const int othersStart = c.others;
    EXPECT_TRUE(qttest::waitFor([&] { return c.others - othersStart >= 5; }, kDeadlineMs))
        << "the other timer keeps its own interval";
    // A tick of the other timer also serves a poll that is overdue, but never more often.
    EXPECT_LE(c.polls - quietStart, c.others - othersStart + 1);

    c.other.setEnabled(false);
    runFor(300);
    const int idle = c.polls;
    runFor(1000);
    EXPECT_LE(c.polls - idle, 1) << "quiet: at most one poll in a second";

    const int woken = c.polls;
    c.clock.wake();
    EXPECT_TRUE(qttest::waitFor([&] { return c.polls > woken; }, kDeadlineMs))
        << "a wake polls at once";
    EXPECT_TRUE(qttest::waitFor([&] { return c.polls - woken >= 8; }, 2800))
        << "busy again after the wake";
}

TEST(QtClockPace, InputAndWindowEventsWake) {
    PacedClock c;
    c.other.setEnabled(false);
    c.clock.wakeOnActivity();
    QWidget w;
    runFor(400);
    const int before = c.polls;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    EXPECT_TRUE(qttest::waitFor([&] { return c.polls > before; }, kDeadlineMs));

    runFor(400);
    const int moved = c.polls;
    w.move(40, 40);
    w.show();
    EXPECT_TRUE(qttest::waitFor([&] { return c.polls > moved; }, kDeadlineMs));
}

// Held, no timer ticks until the hold is released or runs out; then the due ticks come at once.
TEST(QtClockPace, HeldTicksWaitForTheRelease) {
    PacedClock c;
    c.clock.holdTicks(60000);
    const int polls = c.polls;
    const int others = c.others;
    runFor(300);
    EXPECT_EQ(c.polls, polls);
    EXPECT_EQ(c.others, others);
    c.clock.releaseTicks();
    EXPECT_TRUE(qttest::waitFor([&] { return c.polls > polls && c.others > others; }, kDeadlineMs));

    c.clock.holdTicks(100);
    const int again = c.polls;
    EXPECT_TRUE(qttest::waitFor([&] { return c.polls > again; }, kDeadlineMs)) << "a hold runs out";
}

} // namespace
} // namespace toolkit::qt
