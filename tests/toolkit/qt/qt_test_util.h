#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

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

// Closes every popup and modal dialog now open, innermost first, so that the modal loops they
// run return.
inline void closeModals() {
    for (int i = 0; i < 20 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (int i = 0; i < 20; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            break;
        dialog->reject();
    }
}

// The modal dialog of type D now open, once it is the active window: only then has the focus
// settled on the control it starts in. Null while there is none or it is still coming up.
template <class D> D* activeModal() {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    return dialog && dialog->isActiveWindow() ? dialog : nullptr;
}

// Plays the user's part in a modal box, dialog or popup that the code under test opens and
// whose loop it runs: every 20 ms, from inside that loop, until 'step' returns true (it has done
// its part, say answered the box). A step waits for the state it needs by returning false.
// Should that take longer than the deadline, the test fails with 'what' and whatever is still
// open is closed, so that the code under test returns instead of waiting for good. A step never
// runs a modal loop itself (it would hold up the driver's own timer): what may open one, such as
// a dialog's accept(), it queues.
class ModalDriver {
public:
    static constexpr int deadlineMs = 20000;

    ModalDriver(std::string what, std::function<bool()> step, int deadline = deadlineMs)
        : what_(std::move(what)), step_(std::move(step)), deadline_(deadline) {
        elapsed_.start();
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool done() const { return done_; }

private:
    void tick() {
        if (!done_ && !expired_ && step_()) {
            done_ = true;
            timer_.stop();
            return;
        }
        if (!expired_ && elapsed_.elapsed() > deadline_) {
            expired_ = true;
            ADD_FAILURE() << what_ << ": not done within " << deadline_ << " ms";
        }
        // Once expired, anything that opens again is closed too, until the code under test is
        // out of its modal loops.
        if (expired_)
            closeModals();
    }

    std::string what_;
    std::function<bool()> step_;
    int deadline_;
    QElapsedTimer elapsed_;
    QTimer timer_;
    bool done_ = false;
    bool expired_ = false;
};

// Chooses the item at 'row' of the popup menu that opens, with the Return key as a user would,
// once 'look' has seen the menu; done when the popup has closed.
class PopupChoice {
public:
    PopupChoice(std::string what, int row, std::function<void(QMenu&)> look = {})
        : driver_(std::move(what), [this, row, look = std::move(look)] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              if (!menu)
                  return pressed_;
              if (!pressed_) {
                  pressed_ = true;
                  if (look)
                      look(*menu);
                  menu->setActiveAction(menu->actions().value(row));
                  QTest::keyClick(menu, Qt::Key_Return);
              }
              return false;
          }) {}

private:
    bool pressed_ = false;
    ModalDriver driver_;
};

} // namespace qttest
