#include "player/mpv/gl_video_area.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <mpv/render_gl.h>

#include "player/mpv/engine_library.h"

namespace player::mpv {

namespace {

void* glProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

MpvGlWindow::MpvGlWindow(GlVideoArea& area) : area_(area) {}

MpvGlWindow::~MpvGlWindow() {
    detach();
    if (context())
        disconnect(context(), nullptr, this, nullptr);
}

bool MpvGlWindow::attach(const MpvApi& api, mpv_handle* mpv) {
    detach();
    api_ = &api;
    mpv_ = mpv;
    if (!context())
        return true; // initializeGL makes the render context
    makeCurrent();
    const bool made = createRender();
    doneCurrent();
    return made;
}

void MpvGlWindow::detach() {
    if (render_) {
        makeCurrent();
        freeRender();
        doneCurrent();
    }
    mpv_ = nullptr;
}

void MpvGlWindow::initializeGL() {
    // The render context holds the GL context's textures and must go before it.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        if (!render_)
            return;
        makeCurrent();
        freeRender();
        doneCurrent();
    });
    if (mpv_ && !createRender() && area_.onFailed_)
        // Later: the handler replaces the picture.
        QMetaObject::invokeMethod(&area_, area_.onFailed_, Qt::QueuedConnection);
}

bool MpvGlWindow::createRender() {
    if (render_ || !mpv_)
        return render_ != nullptr;
    mpv_opengl_init_params init{glProcAddress, nullptr};
    char api[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (api_->mpv_render_context_create(&render_, mpv_, params) < 0) {
        render_ = nullptr;
        return false;
    }
    // Called on mpv's threads: it only asks the GUI thread for a repaint, once until it comes.
    api_->mpv_render_context_set_update_callback(
        render_,
        [](void* self) {
            auto* window = static_cast<MpvGlWindow*>(self);
            if (!window->repaintAsked_.exchange(true))
                QMetaObject::invokeMethod(
                    window, [window] { window->update(); }, Qt::QueuedConnection);
        },
        this);
    update();
    return true;
}

void MpvGlWindow::freeRender() {
    // After this returns mpv calls the update callback no more.
    api_->mpv_render_context_free(render_);
    render_ = nullptr;
}

void MpvGlWindow::paintGL() {
    repaintAsked_.store(false);
    if (render_) {
        const uint64_t flags = api_->mpv_render_context_update(render_);
        const qreal dpr = devicePixelRatio();
        mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()),
                           static_cast<int>(width() * dpr), static_cast<int>(height() * dpr), 0};
        int flipY = 1;
        int block = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // Rendered also while the picture is hidden: mpv's output waits for each frame it hands
        // over to be drawn.
        api_->mpv_render_context_render(render_, params);
        if (flags & MPV_RENDER_UPDATE_FRAME)
            area_.newFrameDrawn();
        if (area_.pictureShown())
            return;
    }
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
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

GlVideoArea::GlVideoArea(QWidget* parent, PictureInput input, std::function<void()> onFailed)
    : PictureWidget<QWidget>(parent, std::move(input)), window_(new MpvGlWindow(*this)),
      container_(QWidget::createWindowContainer(window_, this)), onFailed_(std::move(onFailed)) {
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
    window_->update();
}

void GlVideoArea::resizeEvent(QResizeEvent*) {
    container_->setGeometry(rect());
}

} // namespace player::mpv
