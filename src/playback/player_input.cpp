/*
 * Turns key presses and double-clicks on the picture into player commands. The main window and the
 * full-screen window each have an entry point that settles Esc, modifiers, focus and F11 first,
 * then hands what is left to one shared handler. The result tells the caller whether the key was
 * used.
 */
#include "playback/player_input.h"

#include "playback/display_modes.h"
#include "player/media_player.h"
#include "window/main_window.h"

namespace playback {

namespace {

// Space, Left and Right: the same in the main window and in full screen.
bool answerPlayerKey(window::MainWindow& m, const toolkit::KeyPress& key) {
    switch (key.key) {
    case toolkit::Key::Space:
        // Held down, the key repeats; the pause changes once a press.
        if (!key.repeated)
            togglePause(m);
        // A repeat counts as used too, though it changes nothing.
        return true;
    case toolkit::Key::Left:
        seekBy(m, -seekStepSeconds);
        return true;
    case toolkit::Key::Right:
        seekBy(m, seekStepSeconds);
        return true;
    default:
        return false;
    }
}

} // namespace

bool answerKey(window::MainWindow& m, const toolkit::KeyPress& key) {
    // Tested before the modifiers, so Esc enters full screen even with Ctrl held.
    if (key.key == toolkit::Key::Escape) {
        escEntersFullScreen(m);
        return false;
    }
    if (key.modified || key.focusUsesIt)
        return false;
    if (key.key == toolkit::Key::F11) {
        if (!key.repeated)
            m.fullScreenItem.click();
        return true;
    }
    return answerPlayerKey(m, key);
}

bool answerFullScreenKey(window::MainWindow& m, const toolkit::KeyPress& key) {
    if (key.key == toolkit::Key::Escape || key.modified || key.focusUsesIt)
        return false;
    if (key.key == toolkit::Key::F11) {
        if (!key.repeated)
            m.player.setDisplaySize(player::DisplaySize::Fitted);
        return true;
    }
    return answerPlayerKey(m, key);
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
    // The sum is passed on unclamped: Left at 3 seconds asks for -2, so the track's bounds are
    // left to seek.
    p.seek(p.position() + seconds);
}

void pictureDoubleClicked(window::MainWindow& m) {
    // Read before the click, which may itself enter full screen; without this the check below
    // would undo that at once.
    const bool wasFull = m.player.displaySize() == player::DisplaySize::FullScreen;
    m.fullScreenItem.click();
    if (wasFull && m.player.displaySize() == player::DisplaySize::FullScreen)
        m.player.setDisplaySize(player::DisplaySize::Fitted);
}

} // namespace playback
