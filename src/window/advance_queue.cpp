/*
 * Counts one more advance request, stopping at the 32-bit maximum instead of overflowing.
 */
#include "window/advance_queue.h"

#include <limits>

namespace window {

void AdvanceQueue::raise() {
    if (counters_.advanceRequests == std::numeric_limits<std::int32_t>::max())
        return;
    ++counters_.advanceRequests;
}

} // namespace window
