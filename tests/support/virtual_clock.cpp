/*
 * Steps test time tick by tick to a target; nested calls may overrun it, so the time never goes
 * back.
 */
#include "support/virtual_clock.h"

#include <algorithm>

namespace support {

void VirtualClock::advance(double ms) {
    const double target = now_ + ms;
    ++nesting_;
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{nesting_};
    while (nextDue() <= target) {
        now_ = std::max(now_, nextDue());
        fireNext(now_);
    }
    now_ = std::max(now_, target);
}

} // namespace support
