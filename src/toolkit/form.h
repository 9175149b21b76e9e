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
    std::function<void(int keyCode, int shift)> onKeyDown;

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
    void userKeyDown(int keyCode, int shift) {
        if (onKeyDown)
            onKeyDown(keyCode, shift);
    }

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
