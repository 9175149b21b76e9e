#pragma once

#include <memory>

#include "player/media_player.h"

class QWidget;

namespace player::mpv {

struct Options {
    // ao=null and vo=null with short audio buffers, so that tests and benchmarks run without a
    // sound device or a display and tracks still end on time.
    bool nullOutputs = false;
};

// The real player widget, a child of 'parent' (the main window's client area). The widget is
// owned by the returned object; if the parent goes first, the player stops drawing but stays
// usable.
std::unique_ptr<player::PlacedPlayer> createPlayer(QWidget* parent, Options options = {});

} // namespace player::mpv
