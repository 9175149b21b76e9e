/*
 * Funnels the geometry setters through one size check; zero passes, and the observer runs after
 * the store.
 */
#include "toolkit/control.h"

#include "toolkit/failure.h"

namespace toolkit {

void Control::place(double left, double top, double width, double height) {
    if (width < 0 || height < 0)
        throw Failure(name_ + ": invalid size");
    store(left, top, width, height);
    notify(Change::Geometry);
}

} // namespace toolkit
