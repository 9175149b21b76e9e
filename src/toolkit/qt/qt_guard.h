#pragma once

#include "toolkit/failure.h"

namespace toolkit::qt {

// The event boundary: every place where the binding calls into the model runs through here, so
// that a Failure no handler caught ends that event only and never the program.
template <class F> bool guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const Failure&) {
        return false;
    }
}

} // namespace toolkit::qt
