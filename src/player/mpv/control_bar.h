#pragma once

#include <QIcon>
#include <QWidget>
#include <optional>

#include "player/mpv/player_hooks.h"

class QLabel;
class QPoint;
class QSlider;
class QToolButton;

namespace player::mpv {

// The control bar: play/pause, stop, the seek bar with elapsed and total time, mute and volume.
class ControlBar : public QWidget {
    Q_OBJECT
public:
    ControlBar(QWidget* parent, const PlayerHooks& hooks);
    QSize sizeHint() const override;
    void refresh();
    int volume() const;
    // Moves the volume slider, which sets the engine's volume.
    void setVolume(int volume);
    void stepVolume(int by);
    // Shows the mute button as muted or not, and sets the engine's mute.
    void setMuted(bool muted);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Looks the buttons' icons up in the style, once and again whenever the style changes.
    void loadIcons();

    const PlayerHooks& hooks_;
    QToolButton* playPause_;
    QToolButton* stop_;
    QSlider* seek_;
    QLabel* time_;
    QToolButton* mute_;
    QSlider* volume_;
    bool muted_ = false;
    // The buttons switch between these. Each icon the style gives is new, and the pixmaps it
    // paints stay in QPixmapCache under that icon's own key; an icon looked up afresh for every
    // change of state would leave a set of pixmaps behind at each change of track, some 3 KB,
    // until the cache's 10 MB limit.
    QIcon playIcon_;
    QIcon pauseIcon_;
    QIcon volumeIcon_;
    QIcon mutedIcon_;
    // What the buttons show now; the icons are set only when these change.
    std::optional<PlayState> shownState_;
    int shownMuted_ = -1;
};

// The player's right-click menu (play/pause, stop, fitted, full screen, and the subtitle tracks
// with none where what is open has any) at 'globalPos'; returns when it closes, after the chosen
// action has run.
void runPlayerMenu(QWidget* parent, const PlayerHooks& hooks, const QPoint& globalPos);

} // namespace player::mpv
