#include "player/mpv/video_area.h"

#include "player/mpv/engine_library.h"
#include "player/mpv/mpv_options.h"

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pthread.h>
#include <utility>

namespace player::mpv {

namespace {

// A frame whose rows start on 64-byte boundaries, as mpv's software renderer asks: libswscale
// converts into it in place only where they start on 32, and QImage's own buffer starts 16 bytes
// into its allocation, so mpv would convert into a frame of its own and copy it over.
QImage alignedFrame(QSize size) {
    constexpr std::size_t align = 64;
    const std::size_t stride =
        (static_cast<std::size_t>(size.width()) * 4 + align - 1) / align * align;
    void* data = std::aligned_alloc(align, stride * static_cast<std::size_t>(size.height()));
    if (!data)
        return QImage(size, QImage::Format_RGB32);
    return QImage(
        static_cast<uchar*>(data), size.width(), size.height(), static_cast<qsizetype>(stride),
        QImage::Format_RGB32, [](void* p) { std::free(p); }, data);
}

} // namespace

void makeOpaque(QImage& frame) {
    constexpr std::uint32_t opaque = 0xff000000u;
    const int w = frame.width();
    const int h = frame.height();
    if (w == 0 || h == 0)
        return;
    const auto row = [&frame](int y) {
        return reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
    };
    // Whether the conversion left any pixel between the middle row's first and last opaque ones
    // unset; then every pixel is set, as for a renderer that writes nothing there.
    {
        const std::uint32_t* p = row(h / 2);
        int first = 0;
        while (first < w && (p[first] & opaque) != opaque)
            ++first;
        int last = w - 1;
        while (last > first && (p[last] & opaque) != opaque)
            --last;
        for (int x = first; x < last; ++x) {
            if ((p[x] & opaque) != opaque) {
                for (int y = 0; y < h; ++y) {
                    std::uint32_t* q = row(y);
                    for (int i = 0; i < w; ++i)
                        q[i] |= opaque;
                }
                return;
            }
        }
    }
    // From each end of a row up to the first opaque pixel: the bars beside the picture, or the
    // whole row above or below it.
    for (int y = 0; y < h; ++y) {
        std::uint32_t* p = row(y);
        int x = 0;
        for (; x < w && (p[x] & opaque) != opaque; ++x)
            p[x] |= opaque;
        for (int r = w - 1; r > x && (p[r] & opaque) != opaque; --r)
            p[r] |= opaque;
    }
}

VideoArea::VideoArea(QWidget* parent, PictureInput input)
    : PictureWidget<QWidget>(parent, std::move(input)) {
    // Qt then skips clearing the background, which holds as long as paintEvent covers the whole
    // rectangle on both of its paths.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoArea::~VideoArea() {
    // The thread uses the members, and destroying a std::thread that is still joinable ends the
    // program.
    detach();
}

// The size in device pixels: 400 wide at a ratio of 1.25 gives 500. At least 1 each way, since an
// image with no pixels could not be rendered into.
QSize VideoArea::targetSize() const {
    const qreal dpr = devicePixelRatioF();
    return {std::max(1, int(std::lround(width() * dpr))),
            std::max(1, int(std::lround(height() * dpr)))};
}

bool VideoArea::attach(const MpvApi& lib, mpv_handle* mpv) {
    detach();
    api_ = &lib;
    if (!screen_ && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The X connection Qt has opened is $DISPLAY's, and so is this one.
        screen_ = XShmOutput::open(nullptr);
        if (screen_) {
            // A native window of its own for the frames to be put on; its parents stay as they
            // are, so the main window is not made anew.
            setAttribute(Qt::WA_DontCreateNativeAncestors);
            setAttribute(Qt::WA_NativeWindow);
            setAttribute(Qt::WA_PaintOnScreen);
            setAttribute(Qt::WA_NoSystemBackground);
        }
    }
    char api[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    setSoftwareConversion(*api_, mpv);
    mpv_render_context* render = nullptr;
    if (api_->mpv_render_context_create(&render, mpv, params) < 0)
        return false;
    const auto window = screen_ ? static_cast<std::uint32_t>(winId()) : 0u;
    {
        const std::lock_guard lock(mutex_);
        quit_ = false;
        updatePending_ = true;
        resized_ = true;
        target_ = targetSize();
        pictureOn_ = pictureShown();
        window_ = window;
    }
    // Called on mpv's threads; it may only wake the render thread.
    api_->mpv_render_context_set_update_callback(
        render,
        [](void* self) {
            auto* area = static_cast<VideoArea*>(self);
            {
                const std::lock_guard lock(area->mutex_);
                area->updatePending_ = true;
            }
            area->wake_.notify_one();
        },
        this);
    thread_ = std::thread([this, render] { renderLoop(render); });
    return true;
}

// A joinable thread is the mark of being attached, so a second call does nothing. When this
// returns the context has been freed and the mpv handle may go. The lock is released before the
// join, as the loop needs it to see quit_.
void VideoArea::detach() {
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void VideoArea::renderLoop(mpv_render_context* render) {
    pthread_setname_np(pthread_self(), "pelumo-picture");
    QImage image;
    bool rendered = false; // whether the segment holds a frame (drawing on screen)
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || updatePending_ || resized_ || reshow_; });
        if (quit_)
            break;
        const bool updated = std::exchange(updatePending_, false);
        const bool resized = std::exchange(resized_, false);
        const bool again = std::exchange(reshow_, false);
        const QSize size = target_;
        const bool pictureOn = pictureOn_;
        const std::uint32_t window = window_;
        lock.unlock();

        const uint64_t flags = updated ? api_->mpv_render_context_update(render) : 0;
        const bool redraw = (flags & MPV_RENDER_UPDATE_FRAME) || resized;
        // Format_RGB32 is 0xffRRGGBB in native order: blue first in memory on little-endian, as
        // the X server's 24-bit pixels are.
        char format[] = "bgr0";
        const auto draw = [&](std::uint8_t* pixels, std::size_t stride) {
            int sizeParam[2] = {size.width(), size.height()};
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, pixels},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            api_->mpv_render_context_render(render, params);
            if (flags & MPV_RENDER_UPDATE_FRAME)
                newFrameDrawn();
        };
        if (screen_) {
            if (redraw) {
                std::uint8_t* pixels = screen_->frame(size.width(), size.height());
                rendered = pixels != nullptr;
                if (pixels)
                    draw(pixels, screen_->stride());
            }
            if (redraw || again) {
                if (pictureOn && rendered)
                    screen_->show(window);
                else
                    screen_->showBlack(window);
            }
        } else if (redraw) {
            if (image.size() != size)
                image = alignedFrame(size);
            draw(image.bits(), static_cast<std::size_t>(image.bytesPerLine()));
            makeOpaque(image);
            lock.lock();
            std::swap(shown_, image);
            lock.unlock();
            QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
        }
        lock.lock();
    }
    lock.unlock();
    api_->mpv_render_context_free(render);
}

void VideoArea::reshow() {
    {
        const std::lock_guard lock(mutex_);
        pictureOn_ = pictureShown();
        reshow_ = true;
    }
    wake_.notify_one();
}

void VideoArea::repaintPicture() {
    if (screen_ && thread_.joinable())
        reshow();
    else
        update();
}

QPaintEngine* VideoArea::paintEngine() const {
    // Qt paints nothing of a widget that draws on screen.
    return screen_ ? nullptr : QWidget::paintEngine();
}

bool VideoArea::event(QEvent* e) {
    if (e->type() == QEvent::WinIdChange && screen_ && thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            window_ = static_cast<std::uint32_t>(internalWinId());
        }
        reshow();
    }
    return PictureWidget<QWidget>::event(e);
}

void VideoArea::resizeEvent(QResizeEvent*) {
    // Without a thread there is nothing to tell: attach() reads the size itself.
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        target_ = targetSize();
        resized_ = true;
    }
    wake_.notify_one();
}

void VideoArea::paintEvent(QPaintEvent*) {
    if (screen_) {
        // Exposed: the render thread puts the frame it holds again.
        if (thread_.joinable())
            reshow();
        return;
    }
    QPainter painter(this);
    const std::lock_guard lock(mutex_);
    if (shown_.isNull() || !pictureShown()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), shown_);
}

} // namespace player::mpv
