/*
 * Turns key presses and picture double-clicks in the main window into commands for its player,
 * doing nothing once the program has ended.
 */
#include "app/player_input.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>

#include "player/media_player.h"
#include "window/main_window.h"

namespace app {

namespace {

bool playingOrPaused(player::PlayState s) {
    return s == player::PlayState::Playing || s == player::PlayState::Paused;
}

// The target counts from the current position: at 12 seconds, Left asks for 7 and Right for 17.
void seekBy(player::MediaPlayer& p, double seconds) {
    if (!playingOrPaused(p.playState()) || !p.seekable())
        return;
    p.seek(p.position() + seconds);
}

} // namespace

bool playerKey(window::MainWindow& m, const QKeyEvent& key) {
    if (m.ended || key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QWidget* focus = QApplication::focusWidget();
    player::MediaPlayer& p = m.player;
    switch (key.key()) {
    case Qt::Key_Space:
        // The cast also gives null when no widget has the focus, so Space then goes to the player.
        if (qobject_cast<QAbstractButton*>(focus))
            return false;
        // Held down, the key repeats; the pause changes once a press.
        if (!key.isAutoRepeat()) {
            if (p.playState() == player::PlayState::Playing)
                p.pause();
            else
                p.play();
        }
        // A repeat counts as used too, though it changes nothing.
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (qobject_cast<QAbstractSlider*>(focus))
            return false;
        seekBy(p, key.key() == Qt::Key_Left ? -kSeekStepSeconds : kSeekStepSeconds);
        return true;
    default:
        return false;
    }
}

void pictureDoubleClicked(window::MainWindow& m) {
    if (m.ended)
        return;
    // Read before the click, which may change it: a picture the click has just made full screen
    // must stay so, and only one that was full screen before and after is fitted.
    const bool wasFull = m.player.displaySize() == player::DisplaySize::FullScreen;
    m.fullScreenItem.click();
    if (wasFull && m.player.displaySize() == player::DisplaySize::FullScreen)
        m.player.setDisplaySize(player::DisplaySize::Fitted);
}

} // namespace app
