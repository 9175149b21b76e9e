/*
 * Updates a form's model, notifies the binding, and only then runs onResize, which may nest
 * further assignments.
 */
#include "toolkit/form.h"

namespace toolkit {

void Form::setWidth(double v) {
    place(left(), top(), v, height());
    raiseResize();
}

void Form::setHeight(double v) {
    place(left(), top(), width(), v);
    raiseResize();
}

void Form::setWindowState(WindowState s) {
    windowState_ = s;
    // The binding can call platformSize during this notification, so onResize then sees the new
    // outer size.
    notify(Change::WindowState);
    raiseResize();
}

void Form::userResized(double width, double height) {
    place(left(), top(), width, height);
    raiseResize();
}

void Form::userChangedState(WindowState state, double width, double height) {
    windowState_ = state;
    store(left(), top(), width, height);
    notify(Change::WindowState);
    raiseResize();
}

} // namespace toolkit
