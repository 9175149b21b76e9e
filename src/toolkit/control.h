#pragma once

#include <functional>
#include <string>

namespace toolkit {

// What changed in a control, so that a binding can mirror it. The binding re-reads the model.
enum class Change {
    Geometry,
    Visible,
    Enabled,
    Caption,
    Checked,
    WindowState,
    Items,
    Selection,
    Picture,
};

// Common part of every control: a name, a place in twips within its form's client area (for a
// form: its outer place on the screen), visibility and enabled state. Setters store the value and
// tell the binding at once; they raise no event of the control.
class Control {
public:
    explicit Control(std::string name) : name_(std::move(name)) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    const std::string& name() const { return name_; }

    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    bool visible() const { return visible_; }
    bool enabled() const { return enabled_; }

    void setLeft(double v) { place(v, top_, width_, height_); }
    void setTop(double v) { place(left_, v, width_, height_); }
    virtual void setWidth(double v) { place(left_, top_, v, height_); }
    virtual void setHeight(double v) { place(left_, top_, width_, v); }
    void move(double left, double top) { place(left, top, width_, height_); }
    void move(double left, double top, double width, double height) {
        place(left, top, width, height);
    }
    void setVisible(bool v) {
        visible_ = v;
        notify(Change::Visible);
    }
    void setEnabled(bool v) {
        enabled_ = v;
        notify(Change::Enabled);
    }

    // Design-time placement: stores without notifying (no binding is attached yet).
    void design(double left, double top, double width, double height, bool visible = true) {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        visible_ = visible;
    }

    // The binding's hook; called after every change of the model.
    std::function<void(Change)> observer;

protected:
    // A negative size cannot be given to a window; the assignment fails and changes nothing.
    virtual void place(double left, double top, double width, double height);
    void notify(Change c) {
        if (observer)
            observer(c);
    }
    void store(double left, double top, double width, double height) {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    }

private:
    std::string name_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
};

} // namespace toolkit
