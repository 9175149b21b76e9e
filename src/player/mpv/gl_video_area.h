#pragma once

#include <QWidget>
#include <QWindow>
#include <atomic>
#include <memory>

#include "player/mpv/picture.h"

class QOffscreenSurface;
class QOpenGLContext;
struct mpv_render_context;

namespace player::mpv {

class GlVideoArea;

// The window mpv's OpenGL renderer draws into, on the GUI thread; mpv's update callback only
// asks for a repaint. Its mouse goes to the picture that holds it.
//
// The GL context is the window's own, made when mpv is attached, on an offscreen surface: mpv's
// video output can only start once the render context exists, and a file opened before the
// window is first exposed (a list on the command line, a window started hidden) would otherwise
// find none and fail to open. The context then draws on the window whenever it is exposed.
class MpvGlWindow final : public QWindow {
public:
    explicit MpvGlWindow(GlVideoArea& area);
    ~MpvGlWindow() override;

    // False when no GL context can be made or mpv cannot render on it.
    bool attach(const MpvApi& api, mpv_handle* mpv);
    void detach();

protected:
    bool event(QEvent*) override;
    void exposeEvent(QExposeEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void render();

    GlVideoArea& area_;
    const MpvApi* api_ = nullptr;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> offscreen_; // where the context is current off screen
    mpv_render_context* render_ = nullptr;
    std::atomic<bool> repaintAsked_{false};
    // A frame mpv refused to draw has been said on standard error; the next ones are not.
    bool refusalTold_ = false;
};

// The OpenGL picture: a native child window inside the player (or the full-screen window), so
// that the top-level window stays as it was made. A QOpenGLWidget would make Qt compose the whole
// top-level through OpenGL, and Qt makes a shown top-level anew (a new native window and QWindow)
// for that, which the window's binding and the window manager would see as a new window.
class GlVideoArea final : public PictureWidget<QWidget> {
public:
    GlVideoArea(QWidget* parent, PictureInput input);
    ~GlVideoArea() override;

    bool attach(const MpvApi& api, mpv_handle* mpv) override;
    void detach() override;

protected:
    void repaintPicture() override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class MpvGlWindow;

    MpvGlWindow* window_; // owned by container_
    QWidget* container_;
};

} // namespace player::mpv
