/*
 * Translates Qt's mouse buttons, keyboard modifiers and key codes into the toolkit's own numbers,
 * through stateless functions that drop whatever the toolkit has no number for.
 */
#include "toolkit/qt/qt_input.h"

#include "toolkit/list_box.h"

namespace toolkit::qt {

int mouseButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return LeftButton;
    case Qt::RightButton:
        return RightButton;
    case Qt::MiddleButton:
        return MiddleButton;
    default:
        return 0;
    }
}

// Held buttons add up as bits: left and middle together give 1 | 4 = 5, and with none held the
// result is 0.
int mouseButtons(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? LeftButton : 0) | (b & Qt::RightButton ? RightButton : 0) |
           (b & Qt::MiddleButton ? MiddleButton : 0);
}

int shiftMask(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? ShiftMask : 0) | (m & Qt::ControlModifier ? CtrlMask : 0) |
           (m & Qt::AltModifier ? AltMask : 0);
}

int keyCode(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // 65..90 in both numberings
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k; // 48..57
    // Qt numbers the function keys consecutively, so the offset from F1 carries over: F5 gives 112
    // + 4 = 116, F24 gives 135.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    // Qt's values for these keys follow no common offset to the toolkit's, so each is mapped
    // singly.
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; both give 9, so only the shift mask tells the direction.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    // Key_Enter is the keypad's key, indistinguishable from Return after this.
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

} // namespace toolkit::qt
