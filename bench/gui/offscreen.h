#pragma once

#include <QtGlobal>

namespace bench {

// The benchmarks that need no screen run on the offscreen platform unless QT_QPA_PLATFORM names
// one: the figures then do not depend on the display the benchmark was started from.
inline void offscreenUnlessTold() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
