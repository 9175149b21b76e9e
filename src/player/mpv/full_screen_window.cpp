#include "player/mpv/full_screen_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <utility>

namespace player::mpv {

FullScreenWindow::FullScreenWindow(Callbacks callbacks)
    : window_(std::make_unique<QWidget>()), overlay_(new QWidget(window_.get())),
      callbacks_(std::move(callbacks)) {
    window_->setWindowTitle(QStringLiteral("Pelumo"));
    // Black around a picture that does not fill the screen; by the window's name, so that the
    // bar inside keeps its own look.
    window_->setObjectName(QStringLiteral("fullScreen"));
    window_->setStyleSheet(QStringLiteral("#fullScreen { background: black }"));
    window_->installEventFilter(this);
    // A native window above the picture's: a widget drawn into the window's own surface would
    // lie under a picture that has a native window. Its parent is a window already, so nothing
    // else is made native for it.
    overlay_->setAttribute(Qt::WA_NativeWindow);
    overlay_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    overlay_->hide();
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(hideAfterMs);
    connect(&hideTimer_, &QTimer::timeout, this, [this] { hideWhenIdle(); });
}

FullScreenWindow::~FullScreenWindow() {
    // A picture and a bar still held go with the window.
    qApp->removeEventFilter(this);
    window_->removeEventFilter(this);
    if (picture_)
        picture_->removeEventFilter(this);
    window_.reset();
}

void FullScreenWindow::show(QWidget* picture, QWidget* bar) {
    bar_ = bar;
    bar->setParent(overlay_);
    bar->show();
    holdPicture(picture);
    // Keys and the pointer come to the window's native windows (the window's own, a native
    // picture's): the application's filter sees them there, before any widget does.
    qApp->installEventFilter(this);
    lastPointer_ = QCursor::pos();
    hideBar();
    window_->showFullScreen();
    window_->activateWindow();
    window_->setFocus();
}

void FullScreenWindow::holdPicture(QWidget* picture) {
    if (picture_)
        picture_->removeEventFilter(this);
    picture_ = picture;
    picture->setParent(window_.get());
    picture->setGeometry(window_->rect());
    picture->show();
    picture->installEventFilter(this);
    placeBar();
}

void FullScreenWindow::giveBack(QWidget* owner) {
    qApp->removeEventFilter(this);
    hideTimer_.stop();
    hideBar();
    window_->unsetCursor();
    if (bar_)
        bar_->setParent(owner);
    picture_->removeEventFilter(this);
    picture_->setParent(owner);
    picture_->show();
}

void FullScreenWindow::hide() {
    window_->hide();
}

bool FullScreenWindow::holdsPicture() const {
    return picture_ && picture_->parentWidget() == window_.get();
}

void FullScreenWindow::placeBar() {
    const int height = bar_ ? bar_->sizeHint().expandedTo(bar_->minimumSize()).height() : 0;
    overlay_->setGeometry(0, window_->height() - height, window_->width(), height);
    if (bar_)
        bar_->setGeometry(overlay_->rect());
    // Above the picture, which may have been made or moved in after it.
    overlay_->raise();
}

void FullScreenWindow::pointerUsed() {
    if (!holdsPicture())
        return;
    showBar();
    hideTimer_.start();
}

void FullScreenWindow::showBar() {
    if (barShown_)
        return;
    barShown_ = true;
    placeBar();
    overlay_->show();
    overlay_->raise();
    window_->unsetCursor();
}

void FullScreenWindow::hideBar() {
    barShown_ = false;
    // Keys go back to the window, not to a slider that cannot be seen.
    if (QWidget* focus = QApplication::focusWidget(); focus && overlay_->isAncestorOf(focus))
        window_->setFocus();
    overlay_->hide();
    window_->setCursor(Qt::BlankCursor);
}

void FullScreenWindow::hideWhenIdle() {
    const bool overBar =
        overlay_->isVisible() && overlay_->rect().contains(overlay_->mapFromGlobal(QCursor::pos()));
    // A menu of the bar's, or a slider held down, keeps it too.
    const QWidget* grabber = QWidget::mouseGrabber();
    const bool busy = QApplication::activePopupWidget() != nullptr ||
                      (grabber && overlay_->isAncestorOf(grabber));
    if (overBar || busy) {
        hideTimer_.start();
        return;
    }
    hideBar();
}

bool FullScreenWindow::isOurs(QObject* object) const {
    const QWindow* own = window_->windowHandle();
    for (auto* w = qobject_cast<QWindow*>(object); w && own; w = w->parent())
        if (w == own)
            return true;
    return false;
}

bool FullScreenWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isOurs(watched)) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (callbacks_.key && callbacks_.key(key))
                return true;
            if (key.key() == Qt::Key_Escape) {
                callbacks_.leave();
                return true;
            }
        }
        break;
    case QEvent::MouseMove:
        // Only a move: a window shown or hidden under a pointer that stands still may be told
        // as one.
        if (isOurs(watched)) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (at != lastPointer_) {
                lastPointer_ = at;
                pointerUsed();
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        if (isOurs(watched))
            pointerUsed();
        break;
    case QEvent::Leave:
        // The pointer has left the screen the window covers (not only into a window inside it).
        if (watched == window_->windowHandle() &&
            !window_->rect().contains(window_->mapFromGlobal(QCursor::pos())))
            hideBar();
        break;
    case QEvent::Resize:
        if (watched == window_.get() && holdsPicture()) {
            picture_->setGeometry(window_->rect());
            placeBar();
        }
        break;
    case QEvent::Close:
        if (watched == window_.get()) {
            // The window manager's close leaves full screen; the window itself stays for later.
            callbacks_.leave();
            event->ignore();
            return true;
        }
        break;
    case QEvent::ContextMenu:
        if (holdsPicture() && (watched == picture_ || watched == window_.get())) {
            callbacks_.menu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace player::mpv
