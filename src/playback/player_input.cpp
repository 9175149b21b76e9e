#include "playback/player_input.h"

#include "playback/display_modes.h"
#include "player/media_player.h"
#include "window/main_window.h"

namespace playback {

bool answerKey(window::MainWindow& m, const toolkit::KeyPress& key) {
    if (key.key == toolkit::Key::Escape) {
        escEntersFullScreen(m);
        return false;
    }
    if (key.modified || key.focusUsesIt)
        return false;
    switch (key.key) {
    case toolkit::Key::Space:
        // Held down, the key repeats; the pause changes once a press.
        if (!key.repeated)
            togglePause(m);
        return true;
    case toolkit::Key::Left:
        seekBy(m, -seekStepSeconds);
        return true;
    case toolkit::Key::Right:
        seekBy(m, seekStepSeconds);
        return true;
    case toolkit::Key::Escape:
        break;
    }
    return false;
}

void togglePause(window::MainWindow& m) {
    if (m.player.playState() == player::PlayState::Playing)
        m.player.pause();
    else
        m.player.play();
}

void seekBy(window::MainWindow& m, double seconds) {
    player::MediaPlayer& p = m.player;
    if (!player::isPlayingOrPaused(p.playState()) || !p.seekable())
        return;
    p.seek(p.position() + seconds);
}

void pictureDoubleClicked(window::MainWindow& m) {
    const bool wasFull = m.player.displaySize() == player::DisplaySize::FullScreen;
    m.fullScreenItem.click();
    if (wasFull && m.player.displaySize() == player::DisplaySize::FullScreen)
        m.player.setDisplaySize(player::DisplaySize::Fitted);
}

} // namespace playback
