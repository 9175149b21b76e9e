#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

namespace player::mpv {

struct MpvApi;

// Sets the unused byte of every pixel of a Format_RGB32 frame to 0xff. mpv's software renderer
// leaves it undefined (often 0), and a window with an alpha channel (Wayland's) takes 0 for
// transparent; Qt copies the byte as it is. One pass over the frame, which the compiler
// vectorises.
void makeOpaque(QImage& frame);

// The picture: mpv's software renderer draws into an image that the widget paints. With no render
// context (null video output) it stays black.
//
// Rendering runs on a thread of its own. mpv's video output waits (up to 0.2 s) for each frame it
// hands over to be rendered, and the GUI thread blocks in mpv calls (an open, a stop), so a
// renderer on the GUI thread would stall every put of a video behind a frame nobody renders.
class VideoArea : public QWidget {
    Q_OBJECT
public:
    // 'onWheel' gets whole notches of the mouse wheel, up positive.
    VideoArea(QWidget* parent, std::function<void()> onDoubleClick,
              std::function<void(int notches)> onWheel);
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
    void wheelEvent(QWheelEvent*) override;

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
    std::function<void(int)> onWheel_;
    int wheelPart_ = 0; // eighths of a degree short of a whole notch, from fine-grained wheels
};

// The full-screen display: a window of its own that takes the picture while the display size is
// full screen. Its Esc and the window manager's close ask to leave full screen ('onLeave'); the
// window itself stays for later. A right-click on it or on the picture opens the player's menu
// ('onMenu', at the pointer).
class FullScreenWindow : public QObject {
    Q_OBJECT
public:
    FullScreenWindow(std::function<void()> onLeave,
                     std::function<void(const QPoint& globalPos)> onMenu);
    ~FullScreenWindow() override;

    // Moves 'picture' into the window and shows it full screen, with the focus.
    void take(QWidget* picture);
    // Gives the picture back to 'owner', shown there; the window stays up until hide().
    void giveBack(QWidget* owner);
    void hide();
    // Whether the window holds the picture now.
    bool holdsPicture() const;
    QWidget* window() const { return window_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QWidget> window_;
    QPointer<QWidget> picture_;
    std::function<void()> onLeave_;
    std::function<void(const QPoint&)> onMenu_;
};

} // namespace player::mpv
