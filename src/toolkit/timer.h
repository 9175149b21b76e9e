#pragma once

#include <functional>
#include <string>
#include <vector>

namespace toolkit {

class Clock;

// A timer of a form: an interval in milliseconds and an enabled flag. Enabling a timer that is
// already enabled keeps its running period; enabling a stopped one starts a new period. An
// interval of 0 never fires.
class Timer {
public:
    Timer(std::string name, double intervalMs, bool enabled)
        : name_(std::move(name)), interval_(intervalMs), enabled_(enabled) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    const std::string& name() const { return name_; }
    double interval() const { return interval_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    void setInterval(double ms);

    // Joins the clock that drives it; the first period starts now when enabled.
    void attach(Clock& clock);
    void detach();

    std::function<void()> onTimer;

    // When the next tick is due, on the clock's time line.
    double due() const { return due_; }

private:
    friend class Clock;
    std::string name_;
    double interval_;
    bool enabled_;
    double due_ = 0;
    Clock* clock_ = nullptr;
};

// The time line that drives the timers. runDue() fires every tick that is due, earliest first,
// and is re-entrant: a handler that sits in a modal box lets the box call it again, and ticks of
// the same timers (the one whose handler waits included) go on. A timer's next tick is scheduled
// before its handler runs, so a nested run never repeats the tick under way.
class Clock {
public:
    virtual ~Clock();
    virtual double nowMs() const = 0;

    void add(Timer& t);
    void remove(Timer& t);
    // Fires every due tick up to nowMs().
    void runDue();
    // The earliest due tick of an enabled timer, or +infinity.
    double nextDue() const;

protected:
    // Fires the earliest tick due at or before 'limit'; false when none is due.
    bool fireNext(double limit);
    // Told whenever a timer's schedule changed, so a real clock can re-arm its wake-up.
    virtual void scheduleChanged() {}
    // A real clock does not replay a backlog of missed ticks after a long handler: the next tick
    // is then one period from now.
    bool skipMissedTicks_ = false;
    const std::vector<Timer*>& timers() const { return timers_; }

private:
    friend class Timer;
    std::vector<Timer*> timers_;
};

} // namespace toolkit
