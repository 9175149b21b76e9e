#pragma once

#include <QIcon>
#include <QImage>

namespace toolkit::qt {

// The program's two pictures, 32 x 32: a disc with an off-centre mark, and the same disc mirrored
// left to right, so that alternating them makes the disc seem to turn.
QImage discImage();
QImage mirroredDiscImage();

} // namespace toolkit::qt
