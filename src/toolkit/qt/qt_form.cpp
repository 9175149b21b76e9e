#include "toolkit/qt/qt_form.h"

#include <QPalette>
#include <QWindow>

#include "toolkit/qt/qt_desktop.h"
#include "toolkit/qt/qt_form_internal.h"
#include "toolkit/qt/qt_guard.h"

namespace toolkit::qt {

// Lives in a control's observer; when the control dies, so does the observer and with it this.
struct QtForm::Watch {
    QtForm* form;
    ~Watch() {
        if (form && form->bound())
            form->controlGone();
    }
};

QtForm::QtForm(Form& form, QtDesktop& desktop, Options options, QWidget* client)
    : form_(form), desktop_(desktop), options_(options), handle_(form.handle()),
      window_(std::make_unique<FormWindow>(*this)) {
    window_->setObjectName(fromUtf8(form.name()));
    // A dialog window has a title bar everywhere and stays out of the task bar under most window
    // managers; a tool window loses its title bar under some.
    Qt::WindowFlags flags = options.toolWindow ? Qt::Dialog : Qt::Window;
    if (!options.closeButton || options.fixedSize)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (options.closeButton)
        flags |= Qt::WindowCloseButtonHint;
    if (!options.fixedSize)
        flags |= Qt::WindowMinMaxButtonsHint;
    window_->setWindowFlags(flags);
    // Disabling the owner alone would not do: the event filters of its children (the list's)
    // see the mouse before a disabled widget drops it. A window-modal window's owner gets no
    // input events at all.
    if (options.owner)
        window_->setWindowModality(Qt::WindowModal);
    // Without this the menu bar's and the children's minimum sizes would overrule the model's size.
    window_->setMinimumSize(1, 1);

    client_ = client ? client : new QWidget(window_.get());
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    client_->setPalette(pal);
    client_->setMinimumSize(0, 0);
    window_->setCentralWidget(client_);
    window_->setWindowIcon(desktop.pictureIcon(Picture::Disc));

    bindMenus();
    window_->setWindowTitle(fromUtf8(form.caption()));
    window_->setEnabled(form.enabled());
    window_->setWindowState(qtState(WindowState(form.windowState())));
    // The native window is made at the model's geometry.
    startSync();
    if (options.owner && window_->windowHandle())
        window_->windowHandle()->setTransientParent(options.owner->window()->windowHandle());

    // Key presses reach the window first, before the widget with the focus, and only while it is
    // the active window.
    if (window_->windowHandle())
        window_->windowHandle()->installEventFilter(this);
    // An owned window comes back with its owner (ownerShown, ownerExposed).
    if (options.owner) {
        options.owner->installEventFilter(this);
        if (QWindow* owner = options.owner->window()->windowHandle())
            owner->installEventFilter(this);
    }

    form.observer = watch([this](Change c) {
        switch (c) {
        case Change::Geometry:
            applyGeometry();
            break;
        case Change::Visible:
            applyVisible();
            break;
        case Change::Enabled:
            window_->setEnabled(form_.enabled());
            break;
        case Change::Caption:
            window_->setWindowTitle(fromUtf8(form_.caption()));
            break;
        case Change::WindowState:
            applyState();
            break;
        default:
            break;
        }
    });
    bound_.push_back(&form);
    desktop.registerWindow(handle_, window_.get(), [this](bool top) { setTopmost(top); });
}

QtForm::~QtForm() {
    if (bound()) {
        life_ = Life::TearingDown;
        desktop_.unregisterWindow(handle_);
        for (Control* c : bound_)
            c->observer = nullptr;
    }
    lists_.clear();
    xcb_.reset();
    window_.reset();
}

QMainWindow* QtForm::window() const {
    return window_.get();
}

std::function<void(Change)> QtForm::watch(std::function<void(Change)> apply) {
    std::shared_ptr<Watch> w(new Watch{this});
    return [this, w, apply = std::move(apply)](Change c) {
        (void)w;
        if (alive())
            apply(c);
    };
}

void QtForm::controlGone() {
    if (!bound())
        return;
    life_ = Life::Gone;
    desktop_.unregisterWindow(handle_);
    // The other controls may be dying too; none of them is touched again.
    bound_.clear();
    window_->hide();
}

void QtForm::ownerShown() {
    // The window manager iconifies an owned window with its owner, and gives it back when the
    // owner is restored; an owner that was hidden (into the tray) and is shown again comes back
    // alone, leaving this window iconified, or below it, over a window that takes no input.
    ownerReturning_ = true;
    if (bound() && form_.visible() && modelState() == WindowState::Minimized)
        guarded([this] { form_.setWindowState(WindowState::Normal); });
}

void QtForm::ownerExposed() {
    // The owner is on the screen again: the window manager, which forgot what belonged to it
    // when it let it go, is told again, and this window goes above it.
    if (!ownerReturning_ || !bound() || !window_->isVisible())
        return;
    ownerReturning_ = false;
    if (xcb_)
        xcb_->setTransientFor(options_.owner->window()->windowHandle()->winId());
    window_->raise();
}

void QtForm::windowClosing() {
    if (!alive() || !form_.enabled())
        return;
    guarded([this] { form_.userClose(); });
    if (alive() && afterClose)
        afterClose();
}

} // namespace toolkit::qt
