// The form's window: its geometry, visibility and state kept in step with the model by a
// WindowSync, with what the window system reports fed back to it.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "toolkit/qt/qt_form.h"
#include "toolkit/qt/qt_form_internal.h"
#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/twips.h"

namespace toolkit::qt {

namespace {

Rect toRect(const QRect& r) {
    return Rect{Point{r.x(), r.y()}, Size{r.width(), r.height()}};
}

} // namespace

// ---- Keeping the window in step ---------------------------------------------------------------

WindowState QtForm::modelState() const {
    return WindowState(form_.windowState());
}

void QtForm::startSync() {
    clock_.start();
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, [this] {
        if (!bound())
            return;
        sync_.tick(now());
        drain();
    });
    // The normal geometry first: a form made maximized keeps it for its return to normal.
    const QPoint pos = modelOuterPos();
    const QSize size = modelOuterSize();
    sync_.place(Point{pos.x(), pos.y()}, Size{size.width(), size.height()}, now());
    sync_.setState(modelState(), now());
    drain();
    window_->winId();
    xcb_ = XcbReports::attach(*this);
    // Without a window manager's reports (the offscreen platform), the state comes with its
    // geometry and nothing is held.
    if (!xcb_)
        sync_.setHold(0);
    // A Wayland client is never told where its window is: what Qt gives as its place is made up.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        sync_.setPlaceTold(false);
}

QSize QtForm::modelOuterSize() const {
    return QSize(toPixels(form_.width(), window_.get()), toPixels(form_.height(), window_.get()));
}

QPoint QtForm::modelOuterPos() const {
    return QPoint(toPixels(form_.left(), window_.get()), toPixels(form_.top(), window_.get()));
}

QMargins QtForm::frame() const {
    const Margins f = sync_.frame();
    return QMargins(f.left, f.top, f.right, f.bottom);
}

void QtForm::postDrain() {
    if (drainPosted_)
        return;
    drainPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            drainPosted_ = false;
            drain();
        },
        Qt::QueuedConnection);
}

void QtForm::drain() {
    if (draining_ || !bound())
        return;
    draining_ = true;
    while (bound()) {
        const std::optional<WindowSync::Action> a = sync_.next();
        if (!a)
            break;
        perform(*a);
    }
    draining_ = false;
    if (!bound())
        return;
    if (const std::optional<WindowSync::Time> at = sync_.wakeAt())
        wake_.start(int(std::clamp<WindowSync::Time>(*at - now(), 0, 60000)));
    else
        wake_.stop();
}

void QtForm::perform(const WindowSync::Action& a) {
    using Kind = WindowSync::Action::Kind;
    switch (a.kind) {
    case Kind::Configure:
        configure(a.rect);
        break;
    case Kind::QueryPlace:
        queryPlace();
        break;
    case Kind::Show:
        showNow();
        break;
    case Kind::Hide:
        window_->hide();
        break;
    case Kind::SetState:
        requestState(a.state);
        break;
    case Kind::UserGeometry:
        userChangedGeometry(a);
        break;
    case Kind::UserState:
        userChangedState(a.state);
        break;
    }
}

void QtForm::userChangedGeometry(const WindowSync::Action& a) {
    // The model takes the place and the size before it is asked for its geometry again: its
    // handlers may change the size (a smallest size), and what they leave is what is asked for.
    reportingGeometry_ = true;
    if (a.moved)
        guarded([&] {
            form_.userMoved(toTwips(a.rect.pos.x, window_.get()),
                            toTwips(a.rect.pos.y, window_.get()));
        });
    if (a.resized && alive())
        guarded([&] {
            form_.userResized(toTwips(a.rect.size.width, window_.get()),
                              toTwips(a.rect.size.height, window_.get()));
        });
    reportingGeometry_ = false;
    if (alive())
        applyGeometry();
}

void QtForm::configure(const Rect& client) {
    const QRect r(client.pos.x, client.pos.y, client.size.width, client.size.height);
    if (options_.fixedSize)
        window_->setFixedSize(r.size());
    // Qt keeps its idea of the geometry; the request itself goes out even where Qt believes the
    // window is there already.
    window_->setGeometry(r);
    if (xcb_)
        xcb_->configure(client);
    else if (!window_->testAttribute(Qt::WA_WState_Created))
        // The native window is yet to be made: it is made with this geometry.
        sync_.configured(client.size, client.pos, now());
}

void QtForm::queryPlace() {
    if (xcb_) {
        if (const std::optional<Rect> r = xcb_->geometry())
            sync_.configured(r->size, r->pos, now());
        return;
    }
    const Rect r = toRect(window_->geometry());
    sync_.configured(r.size, r.pos, now());
}

void QtForm::showNow() {
    askingState_ = true;
    window_->setWindowState(qtState(modelState()));
    askingState_ = false;
    // A window manager takes the state away from a window it lets go of: a window on top is
    // mapped on top again.
    if (xcb_ && window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        xcb_->setAbove(true);
    window_->show();
    if (xcb_ && xcb_->window() != window_->windowHandle()->winId()) {
        // Qt makes a new native window at a show where a stacking flag has changed since the
        // last one (this binding asks the window manager instead): its reports are read from
        // now on, and it was made with the geometry Qt had.
        xcb_ = XcbReports::attach(*this);
        if (xcb_ && window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            xcb_->setAbove(true);
        const Rect r = toRect(window_->geometry());
        sync_.configured(r.size, r.pos, now());
    }
    if (!xcb_) {
        // Without the X server's reports, Qt's own tell the frame, the map and the geometry.
        const QMargins m =
            window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
        sync_.frameExtents(Margins{m.left(), m.top(), m.right(), m.bottom()}, now());
        sync_.mapped(now());
        const Rect r = toRect(window_->geometry());
        sync_.configured(r.size, r.pos, now());
    }
}

void QtForm::applyGeometry() {
    if (reportingGeometry_)
        return;
    const QPoint pos = modelOuterPos();
    const QSize size = modelOuterSize();
    sync_.place(Point{pos.x(), pos.y()}, Size{size.width(), size.height()}, now());
    drain();
}

void QtForm::applyVisible(bool now_) {
    if (form_.visible()) {
        // A window shown minimized is mapped once control is back in the event loop, in the
        // state the model has then: the handler that shows it sets its state next (the tray's
        // show/hide does), and a window mapped iconic and restored at once can stay iconic
        // under a window manager that has not taken it in yet. Shown minimized, it would not
        // be seen meanwhile either.
        if (!window_->isVisible() && modelState() == WindowState::Minimized)
            shownMinimized_ = true;
        if (!now_ && !window_->isVisible() && modelState() == WindowState::Minimized) {
            if (!showPosted_) {
                showPosted_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        showPosted_ = false;
                        if (alive() && form_.visible() && !window_->isVisible())
                            applyVisible(true);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        const bool appearing = !shownByModel_;
        shownByModel_ = true;
        if (!window_->isVisible()) {
            sync_.show(now(), shownMinimized_);
            shownMinimized_ = false;
            drain();
        }
        // A window that comes up becomes the active one, as it does on the platform the program
        // was made for; the about box takes Enter and Esc at once.
        if (appearing && modelState() != WindowState::Minimized) {
            window_->raise();
            window_->activateWindow();
        }
    } else {
        shownByModel_ = false;
        // The window goes when control returns to the event loop, so that a handler that hides
        // and shows again (the about box is placed that way) leaves it mapped: a window unmapped
        // and mapped at once can be lost by a window manager still withdrawing it.
        if (window_->isVisible() && !hidePosted_) {
            hidePosted_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    hidePosted_ = false;
                    if (alive() && !form_.visible()) {
                        sync_.hide(now());
                        drain();
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

void QtForm::applyState() {
    if (reportingState_)
        return;
    const WindowState state = modelState();
    sync_.setState(state, now());
    drain();
    // The Resize that follows the assignment reads the size the state gives the window; the
    // window system may report it later, and then the real one is written back.
    if (state == WindowState::Maximized) {
        QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QSize s = screen->availableGeometry().size();
            form_.platformSize(toTwips(s.width(), window_.get()),
                               toTwips(s.height(), window_.get()));
        }
    } else if (state == WindowState::Normal) {
        // The normal geometry is the one the model had before the window left it.
        const Size outer = sync_.wantedOuterSize();
        form_.platformSize(toTwips(outer.width, window_.get()),
                           toTwips(outer.height, window_.get()));
        applyGeometry();
    }
}

void QtForm::requestState(WindowState state) {
    // Qt reports the state it has just been given at once; that report is our own.
    const bool leavingMinimized = window_->windowState() & Qt::WindowMinimized;
    askingState_ = true;
    if (!window_->isVisible())
        window_->setWindowState(qtState(state));
    else if (state == WindowState::Minimized)
        window_->showMinimized();
    else if (state == WindowState::Maximized)
        window_->showMaximized();
    else
        window_->showNormal();
    // A window manager may keep a window iconic that was mapped so and asked otherwise before
    // it had taken it in; being made the active window brings it back.
    if (leavingMinimized && state != WindowState::Minimized && window_->isVisible()) {
        window_->raise();
        window_->activateWindow();
    }
    askingState_ = false;
}

void QtForm::userChangedState(WindowState state) {
    double w = form_.width(), h = form_.height();
    if (state == WindowState::Normal) {
        // Back to the normal geometry the model had; where the window manager gives another,
        // its reports follow.
        const Size outer = sync_.wantedOuterSize();
        w = toTwips(outer.width, window_.get());
        h = toTwips(outer.height, window_.get());
    } else if (state == WindowState::Maximized && window_->isVisible()) {
        // The size the window has now; the maximized size follows when the manager reports it.
        const QSize outer = window_->size().grownBy(frame());
        w = toTwips(outer.width(), window_.get());
        h = toTwips(outer.height(), window_.get());
    }
    reportingState_ = true;
    guarded([&] { form_.userChangedState(state, w, h); });
    reportingState_ = false;
}

// Qt's own reports count only where the X server's are not read.
void QtForm::windowResized() {
    if (!bound() || xcb_ || !window_->isVisible())
        return;
    const Rect r = toRect(window_->geometry());
    sync_.configured(r.size, r.pos, now());
    drain();
}

void QtForm::windowMoved() {
    windowResized();
}

void QtForm::windowStateChanged() {
    // On X11 the state comes from the server's reports, in their order.
    if (!bound() || askingState_ || xcb_)
        return;
    sync_.stateReported(toolkitState(window_->windowState()), now());
    drain();
}

void QtForm::setTopmost(bool topmost) {
    if (!alive())
        return;
    const bool isTop = window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (isTop != topmost) {
        // The window system is told about the flag on the window as it is: setting it on the
        // widget would unmap and map the window again, which a window manager can lose, and it
        // would flicker. On X11 the window manager is asked directly (see XcbReports::setAbove);
        // the widget's flags still tell the state.
        Qt::WindowFlags flags = window_->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
        window_->overrideWindowFlags(flags);
        if (xcb_)
            xcb_->setAbove(topmost);
        else if (QWindow* handle = window_->windowHandle())
            handle->setFlags(flags);
    }
    if (!window_->isVisible()) {
        // Shown here before the model shows it (a stored option at start-up): the window comes
        // up as any window does.
        sync_.show(now());
        drain();
    }
    window_->raise();
    if (!form_.visible())
        guarded([this] { form_.show(); });
}

} // namespace toolkit::qt
