#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include <functional>

#include "player/mpv/full_screen_window.h"
#include "player/mpv/picture.h"
#include "player/mpv/player_hooks.h"
#include "player/mpv/video_area.h"

namespace player::mpv {

class ControlBar;

// The player as the main window shows it: the picture above the control bar, a right-click
// menu, and a full-screen window that takes the picture and the bar while the display size is 3.
class PlayerWidget : public QWidget {
    Q_OBJECT
public:
    PlayerWidget(QWidget* parent, PlayerHooks hooks);
    ~PlayerWidget() override;

    // The picture; the software one until useOpenGl().
    Picture* picture() const { return picture_; }
    QWidget* video() const { return picture_->widget(); }
    // Puts an OpenGL picture (not attached) in the software one's place, in the window or full
    // screen, wherever it is. useSoftware() puts a software one back.
    void useOpenGl();
    void useSoftware();
    int barHeightPixels() const;
    void setBarShown(bool shown);
    void setFullScreen(bool on);
    bool isFullScreenShown() const;
    // The bar shows the new state at once; its time runs on only while something plays.
    void playStateChanged(PlayState state);
    // The bar shows the position now (after a seek).
    void refreshBar();
    // The bar's volume, 0 to 100; a put moves it and sets the engine's.
    int volume() const;
    void setVolume(int volume);
    // The bar's mute; a put shows on its button and sets the engine's.
    void setMuted(bool muted);
    // The full-screen window (nullptr until first used); for tests and screenshots.
    QWidget* fullScreenWindow() const;
    // Whether the bar shows over the full-screen picture now.
    bool fullScreenBarShown() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void layoutChildren();
    void openMenu(const QPoint& globalPos);
    PictureInput pictureInput();
    void replacePicture(Picture* next);

    PlayerHooks hooks_;
    Picture* picture_;
    ControlBar* bar_;
    std::unique_ptr<FullScreenWindow> fullScreen_; // made when first used
    QTimer refresh_;
    bool barShown_ = true;
};

} // namespace player::mpv
