#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "player/media_player.h"

class QKeyEvent;

namespace player::mpv {

// A subtitle track as the player's menu offers it.
struct SubtitleChoice {
    std::int64_t id = 0;
    QString caption;
    bool shown = false;
};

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
    // The subtitle tracks of what is open, and the one to show (0 for none).
    std::function<std::vector<SubtitleChoice>()> subtitles;
    std::function<void(std::int64_t)> showSubtitle;
    // A key in the full-screen window, before anything else sees it; true when it was used.
    // Without it, or when it is not used, Esc leaves full screen and other keys go to the focus.
    std::function<bool(const QKeyEvent&)> fullScreenKey;
};

} // namespace player::mpv
