#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "player/mpv/picture.h"

struct mpv_render_context;

namespace player::mpv {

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
class VideoArea final : public PictureWidget<QWidget> {
public:
    VideoArea(QWidget* parent, PictureInput input);
    ~VideoArea() override;

    bool attach(const MpvApi& api, mpv_handle* mpv) override;
    // Stops the render thread and frees the render context.
    void detach() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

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
    QImage shown_; // the last frame rendered, at the size it was rendered for
};

} // namespace player::mpv
