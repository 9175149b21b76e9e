#pragma once

#include <Qt>

namespace toolkit::qt {

// Mouse buttons as the toolkit counts them: 1 left, 2 right, 4 middle (0 for any other).
int mouseButton(Qt::MouseButton b);
int mouseButtons(Qt::MouseButtons b);
// The shift mask: 1 Shift, 2 Ctrl, 4 Alt.
int shiftMask(Qt::KeyboardModifiers m);
// The toolkit's key code for a Qt key (the virtual-key numbering: "A" 65, Esc 27, F1 112), or 0
// for a key it has no code for.
int keyCode(int qtKey);

} // namespace toolkit::qt
