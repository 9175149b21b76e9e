/*
 * Fires periodic callbacks along a clock's time line. Each timer keeps its own due time, while the
 * clock holds plain pointers to the attached timers and scans them for the earliest. Either
 * destructor cuts the link, so timers and clock may go in any order.
 */
#include "toolkit/timer.h"

#include <algorithm>
#include <limits>

namespace toolkit {

Timer::~Timer() {
    detach();
}

void Timer::attach(Clock& clock) {
    detach();
    clock_ = &clock;
    due_ = clock.nowMs() + interval_;
    clock.add(*this);
}

void Timer::detach() {
    if (clock_)
        clock_->remove(*this);
    clock_ = nullptr;
}

void Timer::setEnabled(bool e) {
    if (e == enabled_)
        return;
    enabled_ = e;
    if (e && clock_)
        due_ = clock_->nowMs() + interval_;
    if (clock_)
        clock_->scheduleChanged();
}

void Timer::setInterval(double ms) {
    interval_ = ms;
    if (clock_) {
        due_ = clock_->nowMs() + interval_;
        clock_->scheduleChanged();
    }
}

Clock::~Clock() {
    for (Timer* t : timers_)
        t->clock_ = nullptr;
}

void Clock::add(Timer& t) {
    if (std::find(timers_.begin(), timers_.end(), &t) == timers_.end())
        timers_.push_back(&t);
    scheduleChanged();
}

void Clock::remove(Timer& t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), &t), timers_.end());
    scheduleChanged();
}

double Clock::nextDue() const {
    double best = std::numeric_limits<double>::infinity();
    for (const Timer* t : timers_)
        if (t->enabled_ && t->interval_ > 0)
            best = std::min(best, t->due_);
    return best;
}

bool Clock::fireNext(double limit) {
    Timer* next = nullptr;
    // The strict comparison gives a tie to the timer added first.
    for (Timer* t : timers_)
        if (t->enabled_ && t->interval_ > 0 && t->due_ <= limit && (!next || t->due_ < next->due_))
            next = t;
    if (!next)
        return false;
    // Counting from the old due time avoids drift: due 100 with interval 50, fired at 130, gives
    // 150. With skipping on and the time at 170, the next tick is 220 instead.
    next->due_ += next->interval_;
    if (skipMissedTicks_ && next->due_ <= nowMs())
        next->due_ = nowMs() + next->interval_;
    scheduleChanged();
    if (next->onTimer)
        next->onTimer();
    return true;
}

void Clock::runDue() {
    while (fireNext(nowMs())) {
    }
}

} // namespace toolkit
