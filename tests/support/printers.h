/*
 * Prints the enums as a type name with the number and the stored flags as a braced list of four.
 * GoogleTest finds PrintTo by argument-dependent lookup, so each overload must stay in the
 * namespace of the type it prints.
 */
#pragma once

#include <ostream>

#include "player/media_player.h"
#include "toolkit/form.h"
#include "window/state_record.h"

// Readable values in the failure messages of tests.
namespace player {
inline void PrintTo(PlayState s, std::ostream* os) {
    *os << "PlayState(" << static_cast<int>(s) << ")";
}
inline void PrintTo(DisplaySize s, std::ostream* os) {
    *os << "DisplaySize(" << static_cast<int>(s) << ")";
}
} // namespace player
namespace toolkit {
inline void PrintTo(WindowState s, std::ostream* os) {
    *os << "WindowState(" << static_cast<int>(s) << ")";
}
} // namespace toolkit
namespace window {
inline void PrintTo(const StoredFlags& f, std::ostream* os) {
    *os << "{" << f.controlBarHidden << ", " << f.listPanelHidden << ", " << f.alwaysOnTop << ", "
        << f.randomOff << "}";
}
} // namespace window
