// Keys reach the form first: the default button takes Enter and Esc, and a form with key preview
// sees every key before the widget with the focus. The same filter sees an owned window's owner
// shown again.

#include <QKeyEvent>
#include <QWindow>

#include "toolkit/qt/qt_form.h"
#include "toolkit/qt/qt_form_internal.h"
#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/qt_input.h"

namespace toolkit::qt {

bool QtForm::eventFilter(QObject* watched, QEvent* event) {
    if (options_.owner && watched == options_.owner) {
        if (event->type() == QEvent::Show)
            ownerShown();
        return QObject::eventFilter(watched, event);
    }
    if (options_.owner && watched == options_.owner->window()->windowHandle()) {
        if (event->type() == QEvent::Expose &&
            options_.owner->window()->windowHandle()->isExposed())
            ownerExposed();
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !alive() ||
        watched != static_cast<QObject*>(window_->windowHandle()))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (defaultModel_ && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                          key->key() == Qt::Key_Enter)) {
        guarded([this] { defaultModel_->click(); });
        return true;
    }
    const std::optional<KeyPress> press = keyPressOf(*key);
    if (press && form_.keyPreview && window_->isEnabled()) {
        bool used = false;
        guarded([&] { used = form_.userKeyDown(*press); });
        if (used)
            return true;
    }
    // Other keys go on to the widget with the focus.
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit::qt
