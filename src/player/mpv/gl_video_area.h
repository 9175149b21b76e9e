#pragma once

#include <QOpenGLWindow>
#include <QWidget>
#include <atomic>
#include <functional>

#include "player/mpv/picture.h"

struct mpv_render_context;

namespace player::mpv {

class GlVideoArea;

// The window mpv's OpenGL renderer draws into, on the GUI thread when Qt repaints it; mpv's
// update callback only asks for that repaint. Its mouse goes to the picture that holds it.
class MpvGlWindow final : public QOpenGLWindow {
public:
    explicit MpvGlWindow(GlVideoArea& area);
    ~MpvGlWindow() override;

    bool attach(const MpvApi& api, mpv_handle* mpv);
    void detach();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    bool createRender();
    void freeRender();

    GlVideoArea& area_;
    const MpvApi* api_ = nullptr;
    mpv_handle* mpv_ = nullptr; // while attached
    mpv_render_context* render_ = nullptr;
    std::atomic<bool> repaintAsked_{false};
};

// The OpenGL picture: a native child window inside the player (or the full-screen window), so
// that the top-level window stays as it was made. A QOpenGLWidget would make Qt compose the whole
// top-level through OpenGL, and Qt makes a shown top-level anew (a new native window and QWindow)
// for that, which the window's binding and the window manager would see as a new window.
class GlVideoArea final : public PictureWidget<QWidget> {
public:
    // 'onFailed' runs (from the event loop) when mpv cannot render on the window's context.
    GlVideoArea(QWidget* parent, PictureInput input, std::function<void()> onFailed);
    ~GlVideoArea() override;

    // Takes effect at once where the window has its context, otherwise when it gets one.
    bool attach(const MpvApi& api, mpv_handle* mpv) override;
    void detach() override;

protected:
    void repaintPicture() override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class MpvGlWindow;

    MpvGlWindow* window_; // owned by container_
    QWidget* container_;
    std::function<void()> onFailed_;
};

} // namespace player::mpv
