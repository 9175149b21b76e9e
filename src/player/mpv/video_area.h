#pragma once

#include <QImage>
#include <QWidget>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "player/mpv/picture.h"
#include "player/mpv/x_shm_output.h"

struct mpv_render_context;

namespace player::mpv {

// Sets the unused byte of every pixel of a Format_RGB32 frame of mpv's software renderer to 0xff.
// A window with an alpha channel (Wayland's) takes 0 for transparent, and Qt copies the byte as
// it is. libswscale's conversion writes 0xff there already; mpv clears the rest of the frame (the
// bars beside or above and below the picture, the frame before the first) with zeros. So each row
// is set from either end up to its first opaque pixel, which costs a few pixels a row where the
// picture fills it; where the middle row shows unset pixels inside the picture (a conversion that
// leaves the byte as it was), the whole frame is set.
void makeOpaque(QImage& frame);

// The picture: mpv's software renderer draws into an image that the widget paints, or on X, where
// the server offers shared memory, into a segment that the X server puts on the picture's own
// native window (XShmOutput), so that no frame is copied into the window's backing store on the
// GUI thread. With no render context (null video output) it stays black.
//
// Rendering runs on a thread of its own. mpv's video output waits (up to 0.2 s) for each frame it
// hands over to be rendered, and the GUI thread blocks in mpv calls (an open, a stop), so a
// renderer on the GUI thread would stall every put of a video behind a frame nobody renders.
class VideoArea final : public PictureWidget<QWidget> {
public:
    VideoArea(QWidget* parent, PictureInput input);
    ~VideoArea() override;

    bool attach(const MpvApi& api, mpv_handle* mpv) override;
    // Stops the render thread and frees the render context.
    void detach() override;
    // Whether frames go to the X server straight from the render thread.
    bool drawsOnScreen() const { return screen_ != nullptr; }
    QPaintEngine* paintEngine() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void repaintPicture() override;

private:
    void renderLoop(mpv_render_context* render);
    QSize targetSize() const;
    // Has the render thread put the frame on the window again (an expose, a new window).
    void reshow();

    const MpvApi* api_ = nullptr;
    // Used by the render thread alone while it runs.
    std::unique_ptr<XShmOutput> screen_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_:
    bool quit_ = false;
    bool updatePending_ = false;
    bool resized_ = false;
    bool reshow_ = false;
    bool pictureOn_ = true;    // pictureShown(), for the render thread
    std::uint32_t window_ = 0; // the native window frames are put on
    QSize target_;
    QImage shown_; // the last frame rendered, at the size it was rendered for
};

} // namespace player::mpv
