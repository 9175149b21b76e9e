#pragma once

#include <Qt>
#include <optional>

class QKeyEvent;

#include "toolkit/form.h"

namespace toolkit::qt {

// Mouse buttons as the toolkit counts them: 1 left, 2 right, 4 middle (0 for any other).
int mouseButton(Qt::MouseButton b);
int mouseButtons(Qt::MouseButtons b);
// The shift mask: 1 Shift, 2 Ctrl, 4 Alt.
int shiftMask(Qt::KeyboardModifiers m);
// The key the program answers that a Qt key is, if it is one.
std::optional<Key> namedKey(int qtKey);
// A key press the program answers, as the toolkit hands it over: with its modifiers, its repeat,
// and whether the widget with the focus uses it itself (Space presses a button, the arrows move a
// slider). Nothing for another key.
std::optional<KeyPress> keyPressOf(const QKeyEvent& event);

} // namespace toolkit::qt
