#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/picture.h"
#include "toolkit/services.h"

namespace toolkit {

// A menu item: caption ("&" marks the access key, "&&" shows one "&", "-" is a separator line),
// a Ctrl shortcut written as "Ctrl+H" (empty for none), a check mark, enabled and visible states,
// and its sub-items. click() is what choosing it does: it runs onClick when the item is enabled.
class MenuItem : public Control {
public:
    MenuItem(std::string name, std::string caption, std::string shortcut = {}, bool checked = false)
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
        if (enabled() && onClick)
            onClick();
    }

private:
    std::string caption_;
    std::string shortcut_;
    bool checked_;
};

class CommandButton : public Control {
public:
    CommandButton(std::string name, std::string caption)
        : Control(std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    std::function<void()> onClick;
    void click() {
        if (enabled() && onClick)
            onClick();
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

// A picture box. The hidden one that holds the tray's second picture also receives the tray's
// clicks.
class PictureBox : public Control {
public:
    PictureBox(std::string name, std::int32_t handle) : Control(std::move(name)), handle_(handle) {}
    std::int32_t handle() const { return handle_; }
    Picture picture() const { return picture_; }
    void setPicture(Picture p) {
        picture_ = p;
        notify(Change::Picture);
    }
    std::function<void(TrayClick)> onTrayClick;
    void trayClicked(TrayClick click) {
        if (onTrayClick)
            onTrayClick(click);
    }

private:
    std::int32_t handle_;
    Picture picture_ = Picture::None;
};

} // namespace toolkit
