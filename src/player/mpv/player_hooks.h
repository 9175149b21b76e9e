#pragma once

#include <functional>

#include "player/media_player.h"

class QKeyEvent;

namespace player::mpv {

// What the widget asks of the engine: its own buttons, menu and seek bar act through these.
struct PlayerHooks {
    std::function<PlayState()> playState;
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> stop;
    std::function<void(DisplaySize)> pickDisplaySize; // from the menu, Esc or a double-click
    std::function<DisplaySize()> displaySize;
    std::function<double()> position;   // seconds, or a negative value
    std::function<double()> duration;   // seconds, or a negative value
    std::function<void(double)> seek;   // seconds
    std::function<void(int)> setVolume; // 0..100
    std::function<void(bool)> setMute;
    // A double-click on the picture; without it, the double-click leaves full screen.
    std::function<void()> pictureDoubleClicked;
    // A key in the full-screen window, before anything else sees it; true when it was used.
    // Without it, or when it is not used, Esc leaves full screen and other keys go to the focus.
    std::function<bool(const QKeyEvent&)> fullScreenKey;
};

} // namespace player::mpv
