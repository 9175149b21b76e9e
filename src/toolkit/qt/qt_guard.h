#pragma once

#include <exception>

#include "toolkit/failure.h"

namespace toolkit::qt {

// Says that an event was given up on an exception other than Failure (memory ran out, a
// container's limit was reached): one line on stderr at once, and an error box once control is
// back in the event loop (one at a time), so that the user knows something was not done.
void reportAbandoned(const std::exception& e) noexcept;

// The event boundary: every place where the binding calls into the model runs through here, so
// that a Failure no handler caught ends that event only and never the program. Any other
// exception ends that event too, reported (std::terminate would take the unsaved list and options
// with it).
template <class F> bool guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const Failure&) {
        return false;
    } catch (const std::exception& e) {
        reportAbandoned(e);
        return false;
    }
}

} // namespace toolkit::qt
