#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

class QWheelEvent;
struct mpv_handle;

namespace player::mpv {

struct MpvApi;

// What the picture does with the mouse: a double-click, and the wheel in whole notches (up
// positive).
struct PictureInput {
    std::function<void()> onDoubleClick;
    std::function<void(int notches)> onWheel;
};

// The picture as the player and its widget use it, whichever renderer draws it.
class Picture {
public:
    virtual ~Picture() = default;

    virtual QWidget* widget() = 0;
    // Gives the picture mpv's video output; false when the renderer cannot be made.
    virtual bool attach(const MpvApi& api, mpv_handle* mpv) = 0;
    // Frees the render context; mpv requires this before its handle is destroyed.
    virtual void detach() = 0;
    // Whether the picture shows at all: not for media without one, after a stop or after a
    // failed open, where mpv may still hand over the last frame of the video before (black
    // then).
    void setPictureShown(bool shown);
    bool pictureShown() const { return pictureShown_; }
    // New frames of mpv's drawn so far, for the benchmarks: a renderer that cannot keep up
    // draws fewer than the video has.
    std::int64_t framesDrawn() const { return framesDrawn_.load(std::memory_order_relaxed); }

protected:
    // Draws the picture again (after a change of pictureShown()).
    virtual void repaintPicture() { widget()->update(); }
    // A double-click and the wheel, as 'input' asks.
    void doubleClicked() const;
    void wheelTurned(QWheelEvent& event);
    // Any thread.
    void newFrameDrawn() { framesDrawn_.fetch_add(1, std::memory_order_relaxed); }

    PictureInput input_;

private:
    bool pictureShown_ = true;
    std::atomic<std::int64_t> framesDrawn_{0};
    int wheelPart_ = 0; // eighths of a degree short of a whole notch, from fine-grained wheels
};

// A picture widget on 'Base' (QWidget or QOpenGLWidget): the mouse handling both share.
template <class Base> class PictureWidget : public Base, public Picture {
public:
    QWidget* widget() final { return this; }

protected:
    PictureWidget(QWidget* parent, PictureInput input) : Base(parent) { input_ = std::move(input); }
    void mouseDoubleClickEvent(QMouseEvent*) override { doubleClicked(); }
    void wheelEvent(QWheelEvent* event) override { wheelTurned(*event); }
};

} // namespace player::mpv
