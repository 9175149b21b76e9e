#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace toolkit {

class MenuItem;

// The numbers are the ones the platform reports and tests name.
enum class WindowState : int { Normal = 0, Minimized = 1, Maximized = 2 };

// The keys the program answers; the binding hands no others to the program. The media keys are
// the keyboard's own (XF86AudioPlay and the others); MediaPlay is also the play/pause key.
enum class Key {
    Escape,
    Space,
    Left,
    Right,
    F11,
    MediaPlay,
    MediaPause,
    MediaStop,
    MediaNext,
    MediaPrevious,
};

// A key pressed in a form with key preview, as the binding sees it.
struct KeyPress {
    Key key = Key::Escape;
    // Ctrl, Alt or Meta held with it (Shift alone is no modifier here).
    bool modified = false;
    // Held down, the key repeats: a press after the first.
    bool repeated = false;
    // The control with the focus uses this key itself: Space presses a button, the arrows move a
    // slider.
    bool focusUsesIt = false;
};

// A top-level window. Its place and size are the outer ones, in twips. Every assignment of its
// width, height or window state runs onResize before the assignment returns, also when the value
// does not change and also when onResize itself assigns again (the calls nest).
class Form : public Control {
public:
    Form(std::string name, std::int32_t handle) : Control(std::move(name)), handle_(handle) {}

    std::int32_t handle() const { return handle_; }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string c) {
        caption_ = std::move(c);
        notify(Change::Caption);
    }

    WindowState windowState() const { return windowState_; }
    void setWindowState(WindowState s);

    void setWidth(double v) override;
    void setHeight(double v) override;

    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    bool keyPreview = false;
    // Top-level menus of the menu bar, in order (the binding builds the bar from them).
    std::vector<MenuItem*> menus;

    // Events. Resize runs nested inside the assignment that caused it.
    std::function<void()> onLoad;
    std::function<void()> onUnload;
    std::function<void()> onResize;
    // True when the program used the key: it then goes no further.
    std::function<bool(const KeyPress& key)> onKeyDown;

    // Entry points for the binding: what the user or the window manager did. Each writes the
    // model and raises the event the program expects.
    void load() {
        if (onLoad)
            onLoad();
    }
    void userResized(double width, double height);
    void userMoved(double left, double top) { move(left, top); }
    void userChangedState(WindowState state, double width, double height);
    void userClose() {
        if (onUnload)
            onUnload();
    }
    bool userKeyDown(const KeyPress& key) { return onKeyDown && onKeyDown(key); }

    // Lets the platform set the outer size that a state change gave the window, without raising
    // anything; the binding calls it from the observer while a state assignment is under way.
    void platformSize(double width, double height) { store(left(), top(), width, height); }

private:
    void raiseResize() {
        if (onResize)
            onResize();
    }

    std::int32_t handle_;
    std::string caption_;
    WindowState windowState_ = WindowState::Normal;
};

} // namespace toolkit
