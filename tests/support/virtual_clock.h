#pragma once

#include "toolkit/timer.h"

namespace support {

// Test time. advance(ms) fires every tick that falls due in order, setting the time to each
// tick's due moment while its handler runs; a handler that sits in a scripted modal box may
// advance again (nested), and the ticks go on there.
class VirtualClock : public toolkit::Clock {
public:
    double nowMs() const override { return now_; }
    void advance(double ms);
    // Runs the ticks of exactly one pollTimer-sized step: convenience for "the next tick".
    void tick(double ms = 5) { advance(ms); }
    int nesting() const { return nesting_; }

private:
    double now_ = 0;
    int nesting_ = 0;
};

} // namespace support
