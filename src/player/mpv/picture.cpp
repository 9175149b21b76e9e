#include "player/mpv/picture.h"

#include <QWheelEvent>

namespace player::mpv {

void Picture::setPictureShown(bool shown) {
    if (shown == pictureShown_)
        return;
    pictureShown_ = shown;
    repaintPicture();
}

void Picture::doubleClicked() const {
    if (input_.onDoubleClick)
        input_.onDoubleClick();
}

void Picture::wheelTurned(QWheelEvent& event) {
    // A notch is 120 eighths of a degree; touchpads and fine wheels send parts of one.
    wheelPart_ += event.angleDelta().y();
    const int notches = wheelPart_ / 120;
    wheelPart_ %= 120;
    if (notches && input_.onWheel)
        input_.onWheel(notches);
    event.accept();
}

} // namespace player::mpv
