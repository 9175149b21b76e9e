#include "player/mpv/video_area.h"

#include "player/mpv/engine_library.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace player::mpv {

void makeOpaque(QImage& frame) {
    // Rows of a 32-bit image are whole pixels with no gap, so the frame is one run of them.
    auto* p = reinterpret_cast<std::uint32_t*>(frame.bits());
    const std::size_t n = static_cast<std::size_t>(frame.sizeInBytes()) / sizeof(std::uint32_t);
    for (std::size_t i = 0; i < n; ++i)
        p[i] |= 0xff000000u;
}

VideoArea::VideoArea(QWidget* parent, PictureInput input)
    : PictureWidget<QWidget>(parent, std::move(input)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoArea::~VideoArea() {
    detach();
}

QSize VideoArea::targetSize() const {
    const qreal dpr = devicePixelRatioF();
    return {std::max(1, int(std::lround(width() * dpr))),
            std::max(1, int(std::lround(height() * dpr)))};
}

bool VideoArea::attach(const MpvApi& lib, mpv_handle* mpv) {
    detach();
    api_ = &lib;
    char api[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context* render = nullptr;
    if (api_->mpv_render_context_create(&render, mpv, params) < 0)
        return false;
    {
        const std::lock_guard lock(mutex_);
        quit_ = false;
        updatePending_ = true;
        resized_ = true;
        target_ = targetSize();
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
    QImage image;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || updatePending_ || resized_; });
        if (quit_)
            break;
        const bool updated = std::exchange(updatePending_, false);
        const bool resized = std::exchange(resized_, false);
        const QSize size = target_;
        lock.unlock();

        const uint64_t flags = updated ? api_->mpv_render_context_update(render) : 0;
        if ((flags & MPV_RENDER_UPDATE_FRAME) || resized) {
            if (image.size() != size)
                image = QImage(size, QImage::Format_RGB32);
            int sizeParam[2] = {image.width(), image.height()};
            // Format_RGB32 is 0xffRRGGBB in native order: blue first in memory on little-endian.
            char format[] = "bgr0";
            size_t stride = static_cast<size_t>(image.bytesPerLine());
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            api_->mpv_render_context_render(render, params);
            if (flags & MPV_RENDER_UPDATE_FRAME)
                newFrameDrawn();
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

void VideoArea::resizeEvent(QResizeEvent*) {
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
    QPainter painter(this);
    const std::lock_guard lock(mutex_);
    if (shown_.isNull() || !pictureShown()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), shown_);
}

} // namespace player::mpv
