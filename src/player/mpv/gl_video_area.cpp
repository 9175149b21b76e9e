/*
 * Draws mpv's picture with OpenGL in a native window embedded in a widget. Attaching makes a GL
 * context and an mpv render context on it; mpv's update callback then queues a repaint to the GUI
 * thread, where the update event renders the frame and swaps buffers. The GL context is made
 * current only around each use. Double clicks, wheel turns and right-clicks reach the native
 * window and are handed on to the widget.
 */
#include "player/mpv/gl_video_area.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <mpv/render_gl.h>

#include "player/mpv/engine_library.h"

namespace player::mpv {

namespace {

// Finds functions only while a context is current, which is why attach() makes one current before
// it creates the render context.
void* glProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

MpvGlWindow::MpvGlWindow(GlVideoArea& area) : area_(area) {
    setSurfaceType(QSurface::OpenGLSurface);
}

MpvGlWindow::~MpvGlWindow() {
    detach();
}

bool MpvGlWindow::attach(const MpvApi& api, mpv_handle* mpv) {
    detach();
    api_ = &api;
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(requestedFormat());
    offscreen_ = std::make_unique<QOffscreenSurface>();
    if (!context_->create())
        return false;
    // The format the context really got, which may differ from the one requested. The offscreen
    // surface lets the context be current before the window is on screen.
    offscreen_->setFormat(context_->format());
    offscreen_->create();
    if (!offscreen_->isValid() || !context_->makeCurrent(offscreen_.get()))
        return false;
    mpv_opengl_init_params init{glProcAddress, nullptr};
    char type[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, type},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    const bool made = api_->mpv_render_context_create(&render_, mpv, params) >= 0;
    context_->doneCurrent();
    if (!made) {
        render_ = nullptr;
        return false;
    }
    // Called on mpv's threads: it only asks the GUI thread for a repaint, once until it comes.
    api_->mpv_render_context_set_update_callback(
        render_,
        [](void* self) {
            auto* window = static_cast<MpvGlWindow*>(self);
            // Of three calls in a row, the first finds false and queues a request; the other two
            // find true and queue nothing, until render() clears the flag.
            if (!window->repaintAsked_.exchange(true))
                QMetaObject::invokeMethod(
                    window, [window] { window->requestUpdate(); }, Qt::QueuedConnection);
        },
        this);
    requestUpdate();
    return true;
}

void MpvGlWindow::detach() {
    // The render context holds the GL context's textures and goes first; after it is freed mpv
    // calls the update callback no more.
    if (render_ && context_->makeCurrent(offscreen_.get())) {
        api_->mpv_render_context_free(render_);
        context_->doneCurrent();
    } else if (render_) {
        // Freed even without a current context, since its callback still points at this window.
        api_->mpv_render_context_free(render_);
    }
    render_ = nullptr;
    context_.reset();
    offscreen_.reset();
}

bool MpvGlWindow::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        render();
        return true;
    }
    return QWindow::event(event);
}

void MpvGlWindow::exposeEvent(QExposeEvent*) {
    render();
}

void MpvGlWindow::resizeEvent(QResizeEvent*) {
    requestUpdate();
}

void MpvGlWindow::render() {
    // Cleared before mpv is asked for its update, so that a call arriving during the drawing
    // queues another repaint. It also comes before the early return: left set by a hidden window,
    // it would stop further requests.
    repaintAsked_.store(false);
    if (!context_ || !isExposed() || !context_->makeCurrent(this))
        return;
    if (render_) {
        const uint64_t flags = api_->mpv_render_context_update(render_);
        // mpv needs the size in device pixels: a window of 640 by 360 at a ratio of 1.5 is drawn
        // as 960 by 540.
        const qreal dpr = devicePixelRatio();
        mpv_opengl_fbo fbo{static_cast<int>(context_->defaultFramebufferObject()),
                           static_cast<int>(width() * dpr), static_cast<int>(height() * dpr), 0};
        // OpenGL counts the window's rows from the bottom, so the picture has to be flipped.
        int flipY = 1;
        // Waiting for the frame's display time would hold up the GUI thread.
        int block = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // Rendered also while the picture is hidden: mpv's output waits for each frame it hands
        // over to be drawn.
        const int drawn = api_->mpv_render_context_render(render_, params);
        // mpvTook() returns false for a negative result, which sets the flag, so the next failing
        // frames print nothing more.
        if (drawn < 0 && !refusalTold_)
            refusalTold_ = !mpvTook(*api_, drawn, "to draw a frame with OpenGL");
        if (drawn >= 0 && (flags & MPV_RENDER_UPDATE_FRAME))
            area_.newFrameDrawn();
    }
    // Black goes over whatever mpv has just drawn, before the swap.
    if (!render_ || !area_.pictureShown()) {
        QOpenGLFunctions* gl = context_->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    context_->swapBuffers(this);
    context_->doneCurrent();
}

void MpvGlWindow::mouseDoubleClickEvent(QMouseEvent*) {
    area_.doubleClicked();
}

void MpvGlWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return;
    // A native window's right-click makes no context-menu event for the widgets around it: the
    // picture gets one, which its filters and parents see as from the picture itself.
    QContextMenuEvent menu(QContextMenuEvent::Mouse,
                           area_.mapFromGlobal(event->globalPosition().toPoint()),
                           event->globalPosition().toPoint(), event->modifiers());
    QCoreApplication::sendEvent(&area_, &menu);
}

void MpvGlWindow::wheelEvent(QWheelEvent* event) {
    area_.wheelTurned(*event);
}

// The container takes ownership of the window and is itself a child of this widget. Children are
// deleted after the destructor's body has run, so the window is still there for the detach() in
// it.
GlVideoArea::GlVideoArea(QWidget* parent, PictureInput input)
    : PictureWidget<QWidget>(parent, std::move(input)), window_(new MpvGlWindow(*this)),
      container_(QWidget::createWindowContainer(window_, this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    container_->setGeometry(rect());
}

GlVideoArea::~GlVideoArea() {
    detach();
}

bool GlVideoArea::attach(const MpvApi& api, mpv_handle* mpv) {
    return window_->attach(api, mpv);
}

void GlVideoArea::detach() {
    window_->detach();
}

void GlVideoArea::repaintPicture() {
    window_->requestUpdate();
}

void GlVideoArea::resizeEvent(QResizeEvent*) {
    container_->setGeometry(rect());
}

} // namespace player::mpv
