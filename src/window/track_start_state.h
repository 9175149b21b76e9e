#pragma once

#include <cstdint>

#include "window/advance_queue.h"

namespace window {

// At most this many failure boxes of the track start are open at once. While that many wait for
// the user, the advance step leaves requests pending, so that unanswered boxes over a list of
// unplayable files cannot pile up (each would nest another event loop on the stack).
inline constexpr int maxFailureBoxes = 3;

// A failed start whose advance is handed to the failure path that is already advancing around
// it, instead of nesting a further advance: the request counters and the path selection as
// they stood when the advance would have begun.
struct HandedOverAdvance {
    bool due = false;
    AdvanceCounters counters;
    int pathIndex = -1;
};

// The track start's own bookkeeping, kept by the main window.
struct TrackStartState {
    // Failure boxes of the track start open right now (nested).
    int failureBoxesOpen = 0;
    // The failure path whose advance is running right now with no box open inside it; a start
    // that fails directly inside that advance hands its own advance over to it.
    HandedOverAdvance* advancing = nullptr;
};

} // namespace window
