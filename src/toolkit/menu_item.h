#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace toolkit {

// A menu item: caption ("&" marks the access key, "&&" shows one "&", "-" is a separator line),
// a Ctrl shortcut written as "Ctrl+H" (empty for none), a check mark, enabled and visible states,
// and its sub-items. click() is what choosing it does: it runs onClick when the item is enabled.
class MenuItem : public Control {
public:
    MenuItem(std::string name, std::string caption, std::string shortcut = {},
             bool checked = false)
        : Control(std::move(name)), caption_(std::move(caption)), shortcut_(std::move(shortcut)),
          checked_(checked) {}

    const std::string& caption() const { return caption_; }
    const std::string& shortcut() const { return shortcut_; }
    bool checked() const { return checked_; }
    void setChecked(bool c) {
        checked_ = c;
        notify(Change::Checked);
    }
    bool isSeparator() const { return caption_ == "-"; }

    std::vector<MenuItem*> items;
    std::function<void()> onClick;

    void click() {
        if (enabled() && onClick) onClick();
    }

private:
    std::string caption_;
    std::string shortcut_;
    bool checked_;
};

// The toolkit's reading of a check mark or an enabled state as a number: -1 true, 0 false.
inline int asToolkitBool(bool b) { return b ? -1 : 0; }

class CommandButton : public Control {
public:
    CommandButton(std::string name, std::string caption)
        : Control(std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    std::function<void()> onClick;
    void click() {
        if (enabled() && onClick) onClick();
    }

private:
    std::string caption_;
};

class Label : public Control {
public:
    Label(std::string name, std::string caption)
        : Control(std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void setCaption(std::string c) {
        caption_ = std::move(c);
        notify(Change::Caption);
    }

private:
    std::string caption_;
};

// Pictures the program knows by name; the binding draws them.
enum class Picture { None, Disc, DiscMirrored };

// A picture box. Its window handle receives messages (the tray's callbacks) as MouseMove events.
class PictureBox : public Control {
public:
    PictureBox(std::string name, std::int32_t handle) : Control(std::move(name)), handle_(handle) {}
    std::int32_t handle() const { return handle_; }
    Picture picture() const { return picture_; }
    void setPicture(Picture p) {
        picture_ = p;
        notify(Change::Picture);
    }
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    void mouseMove(int button, int shift, double x, double y) {
        if (onMouseMove) onMouseMove(button, shift, x, y);
    }

private:
    std::int32_t handle_;
    Picture picture_ = Picture::None;
};

} // namespace toolkit
