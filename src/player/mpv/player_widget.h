#pragma once

#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "player/media_player.h"

class QLabel;
class QMenu;
class QSlider;
class QToolButton;
struct mpv_handle;
struct mpv_render_context;

namespace player::mpv {

struct MpvApi;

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
};

// The picture: mpv's software renderer draws into an image that the widget paints. With no render
// context (null video output) it stays black.
//
// Rendering runs on a thread of its own. mpv's video output waits (up to 0.2 s) for each frame it
// hands over to be rendered, and the GUI thread blocks in mpv calls (an open, a stop), so a
// renderer on the GUI thread would stall every put of a video behind a frame nobody renders.
class VideoArea : public QWidget {
    Q_OBJECT
public:
    explicit VideoArea(QWidget* parent, std::function<void()> onDoubleClick);
    ~VideoArea() override;

    bool attach(const MpvApi& api, mpv_handle* mpv);
    // Stops the render thread and frees the render context; mpv requires this before its handle
    // is destroyed.
    void detach();
    // Whether the picture shows at all: not for media without one, after a stop or after a
    // failed open, where mpv may still hand over the last frame of the video before.
    void setPictureShown(bool shown);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void renderLoop(mpv_render_context* render);
    QSize targetSize() const;

    const MpvApi* api_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_:
    bool quit_ = false;
    bool updatePending_ = false;
    bool resized_ = false;
    QSize target_;
    QImage shown_;             // the last frame rendered, at the size it was rendered for
    bool pictureShown_ = true; // GUI thread only

    std::function<void()> onDoubleClick_;
};

// The control bar: play/pause, stop, the seek bar with elapsed and total time, mute and volume.
class ControlBar : public QWidget {
    Q_OBJECT
public:
    ControlBar(QWidget* parent, const PlayerHooks& hooks);
    QSize sizeHint() const override;
    void refresh();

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

// The player as the main window shows it: the picture above the control bar, a right-click
// menu, and a full-screen window that takes the picture while the display size is 3.
class PlayerWidget : public QWidget {
    Q_OBJECT
public:
    PlayerWidget(QWidget* parent, PlayerHooks hooks);
    ~PlayerWidget() override;

    VideoArea* video() const { return video_; }
    int barHeightPixels() const;
    void setBarShown(bool shown);
    void setFullScreen(bool on);
    bool isFullScreenShown() const;
    // The bar shows the new state at once; its time runs on only while something plays.
    void playStateChanged(PlayState state);
    // The full-screen window (nullptr until first used); for tests and screenshots.
    QWidget* fullScreenWindow() const { return fullWindow_.get(); }

protected:
    void resizeEvent(QResizeEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutChildren();
    void openMenu(const QPoint& globalPos);

    PlayerHooks hooks_;
    VideoArea* video_;
    ControlBar* bar_;
    std::unique_ptr<QWidget> fullWindow_;
    QTimer refresh_;
    bool barShown_ = true;
};

} // namespace player::mpv
