/*
 * Translates Qt's mouse, modifier and key values into the toolkit's own, keeping no state between
 * calls. A key press is first narrowed to the keys the program answers; only then are its
 * modifiers, its repeat and the focused widget's claim on it gathered.
 */
#include "toolkit/qt/qt_input.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>

#include "toolkit/list_box.h"

namespace toolkit::qt {

namespace {

// Asks for the focus at the moment of the call. The casts also match subclasses, such as a check
// box or a scroll bar, and give null when no widget has the focus, so the answer is then false.
bool focusUses(Key key) {
    QWidget* focus = QApplication::focusWidget();
    switch (key) {
    case Key::Space:
        return qobject_cast<QAbstractButton*>(focus) != nullptr;
    case Key::Left:
    case Key::Right:
        return qobject_cast<QAbstractSlider*>(focus) != nullptr;
    default:
        return false;
    }
}

} // namespace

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

// Left and middle held together give 1 | 4 = 5; buttons beyond these three add nothing.
int mouseButtons(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? LeftButton : 0) | (b & Qt::RightButton ? RightButton : 0) |
           (b & Qt::MiddleButton ? MiddleButton : 0);
}

int shiftMask(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? ShiftMask : 0) | (m & Qt::ControlModifier ? CtrlMask : 0) |
           (m & Qt::AltModifier ? AltMask : 0);
}

std::optional<Key> namedKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Space:
        return Key::Space;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_F11:
        return Key::F11;
    // Both play keys become one, so the model cannot tell play from toggle.
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        return Key::MediaPlay;
    case Qt::Key_MediaPause:
        return Key::MediaPause;
    case Qt::Key_MediaStop:
        return Key::MediaStop;
    case Qt::Key_MediaNext:
        return Key::MediaNext;
    case Qt::Key_MediaPrevious:
        return Key::MediaPrevious;
    default:
        return std::nullopt;
    }
}

std::optional<KeyPress> keyPressOf(const QKeyEvent& event) {
    const std::optional<Key> named = namedKey(event.key());
    if (!named)
        return std::nullopt;
    KeyPress press;
    press.key = *named;
    // Shift is left out: Shift+Space counts as unmodified, Ctrl+Space as modified.
    press.modified = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    press.repeated = event.isAutoRepeat();
    press.focusUsesIt = focusUses(*named);
    return press;
}

} // namespace toolkit::qt
