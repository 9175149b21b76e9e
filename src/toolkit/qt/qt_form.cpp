#include "toolkit/qt/qt_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/qt_input.h"
#include "toolkit/qt/qt_menus.h"
#include "toolkit/qt/twips.h"

namespace toolkit::qt {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

WindowState toolkitState(Qt::WindowStates s) {
    if (s & Qt::WindowMinimized)
        return WindowState::Minimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowState::Maximized;
    return WindowState::Normal;
}

Qt::WindowState qtState(WindowState s) {
    if (s == WindowState::Minimized)
        return Qt::WindowMinimized;
    if (s == WindowState::Maximized)
        return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

} // namespace

// The top-level window; it hands what the window system tells it to the binding.
class FormWindow : public QMainWindow {
public:
    explicit FormWindow(QtForm& binding) : binding_(binding) {}

protected:
    void resizeEvent(QResizeEvent* e) override {
        QMainWindow::resizeEvent(e);
        binding_.windowResized();
    }
    void moveEvent(QMoveEvent* e) override {
        QMainWindow::moveEvent(e);
        binding_.windowMoved();
    }
    void changeEvent(QEvent* e) override {
        QMainWindow::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange)
            binding_.windowStateChanged();
    }
    void closeEvent(QCloseEvent* e) override {
        // The program decides what closing does; the window itself never closes on its own.
        e->ignore();
        binding_.windowClosing();
    }

private:
    QtForm& binding_;
};

// Lives in a control's observer; when the control dies, so does the observer and with it this.
struct QtForm::Watch {
    QtForm* form;
    ~Watch() {
        if (form && !form->tearingDown_)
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
    window_->setWindowState(qtState(form.windowState()));
    applyGeometry();

    // Key presses reach the window first, before the widget with the focus, and only while it is
    // the active window.
    window_->winId();
    if (window_->windowHandle())
        window_->windowHandle()->installEventFilter(this);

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
    clock_.start();
    frameWatch_.setInterval(50);
    connect(&frameWatch_, &QTimer::timeout, this, [this] { watchFrame(); });
}

QtForm::~QtForm() {
    tearingDown_ = true;
    if (alive_) {
        desktop_.unregisterWindow(handle_);
        for (Control* c : bound_)
            c->observer = nullptr;
    }
    lists_.clear();
    window_.reset();
}

QMainWindow* QtForm::window() const {
    return window_.get();
}

std::function<void(Change)> QtForm::watch(std::function<void(Change)> apply) {
    std::shared_ptr<Watch> w(new Watch{this});
    return [this, w, apply = std::move(apply)](Change c) {
        (void)w;
        if (alive_)
            apply(c);
    };
}

void QtForm::controlGone() {
    if (!alive_)
        return;
    alive_ = false;
    desktop_.unregisterWindow(handle_);
    // The other controls may be dying too; none of them is touched again.
    bound_.clear();
    window_->hide();
}

// ---- Menus -------------------------------------------------------------------------------------

void QtForm::bindMenus() {
    if (form_.menus.empty())
        return;
    QMenuBar* bar = window_->menuBar();
    for (MenuItem* top : form_.menus) {
        QAction* action = nullptr;
        if (top->items.empty()) {
            action = bar->addAction(menuText(*top));
        } else {
            QMenu* m = bar->addMenu(menuText(*top));
            menus_[top] = m;
            action = m->menuAction();
        }
        bindItem(*top, action);
    }
}

void QtForm::bindItem(MenuItem& item, QAction* action) {
    applyItem(*action, item);
    actions_[&item] = action;
    auto it = menus_.find(&item);
    if (it != menus_.end()) {
        action->setCheckable(false);
        for (MenuItem* child : item.items) {
            QAction* a = nullptr;
            if (child->items.empty()) {
                a = it->second->addAction(QString());
            } else {
                QMenu* sub = it->second->addMenu(menuText(*child));
                menus_[child] = sub;
                a = sub->menuAction();
            }
            bindItem(*child, a);
        }
    } else {
        connect(action, &QAction::triggered, this, [this, &item, action] {
            if (!alive_)
                return;
            guarded([&item] { item.click(); });
            // Qt toggled the check on its own; the model's mark is the one that shows.
            if (alive_) {
                action->setCheckable(item.checked());
                action->setChecked(item.checked());
            }
        });
    }
    const bool isMenu = it != menus_.end();
    item.observer = watch([&item, action, isMenu](Change c) {
        switch (c) {
        case Change::Checked:
            if (!isMenu) {
                action->setCheckable(item.checked());
                action->setChecked(item.checked());
            }
            break;
        case Change::Enabled:
            action->setEnabled(item.enabled());
            break;
        case Change::Visible:
            action->setVisible(item.visible());
            break;
        default:
            break;
        }
    });
    bound_.push_back(&item);
}

QAction* QtForm::action(const MenuItem& item) const {
    auto it = actions_.find(&item);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* QtForm::menu(const MenuItem& item) const {
    auto it = menus_.find(&item);
    return it == menus_.end() ? nullptr : it->second;
}

// ---- Children ----------------------------------------------------------------------------------

void QtForm::applyChildGeometry(const Control& c, QWidget* w) {
    const int x = toPixels(c.left(), client_);
    const int y = toPixels(c.top(), client_);
    // Edges are rounded, not sizes, so that children that touch in twips touch on screen.
    const int r = toPixels(c.left() + c.width(), client_);
    const int b = toPixels(c.top() + c.height(), client_);
    w->setGeometry(x, y, std::max(0, r - x), std::max(0, b - y));
}

void QtForm::bindChild(Control& control, QWidget* w) {
    w->setObjectName(fromUtf8(control.name()));
    applyChildGeometry(control, w);
    w->setVisible(control.visible());
    w->setEnabled(control.enabled());
    widgets_[&control] = w;
    bound_.push_back(&control);
    auto apply = [this, &control, w](Change c) {
        switch (c) {
        case Change::Geometry:
            applyChildGeometry(control, w);
            break;
        case Change::Visible:
            w->setVisible(control.visible());
            break;
        case Change::Enabled:
            w->setEnabled(control.enabled());
            break;
        case Change::Caption:
            if (auto* label = dynamic_cast<Label*>(&control))
                static_cast<QLabel*>(w)->setText(fromUtf8(label->caption()));
            break;
        case Change::Selection: {
            auto it = lists_.find(static_cast<const ListBox*>(&control));
            if (it != lists_.end())
                it->second->mirrorSelection();
            break;
        }
        case Change::Picture:
            if (auto* pic = dynamic_cast<PictureBox*>(&control)) {
                static_cast<QLabel*>(w)->setPixmap(
                    desktop_.pictureIcon(pic->picture()).pixmap(32, 32));
            }
            break;
        default:
            break;
        }
    };
    control.observer = watch(apply);
}

QPushButton* QtForm::addButton(CommandButton& button, bool defaultAndCancel) {
    auto* b = new QPushButton(fromUtf8(button.caption()), client_);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, &button] {
        if (alive_)
            guarded([&button] { button.click(); });
    });
    bindChild(button, b);
    if (defaultAndCancel) {
        b->setDefault(true);
        defaultButton_ = b;
        defaultModel_ = &button;
    }
    return b;
}

QListView* QtForm::addList(ListBox& list) {
    auto* binding = new ListBinding(list, client_, alive_);
    lists_[&list] = binding;
    bindChild(list, binding->view());
    return binding->view();
}

QWidget* QtForm::addLabel(Label& label) {
    auto* l = new QLabel(fromUtf8(label.caption()), client_);
    bindChild(label, l);
    return l;
}

QWidget* QtForm::addPicture(PictureBox& picture) {
    auto* l = new QLabel(client_);
    l->setPixmap(desktop_.pictureIcon(picture.picture()).pixmap(32, 32));
    bindChild(picture, l);
    return l;
}

QWidget* QtForm::widget(const Control& control) const {
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

ListBinding* QtForm::listBinding(const ListBox& list) const {
    auto it = lists_.find(&list);
    return it == lists_.end() ? nullptr : it->second;
}

// ---- The window --------------------------------------------------------------------------------

QMargins QtForm::frame() const {
    // The frame is known once the window is mapped; before that the last one seen is the guess
    // (none at first: then the outer size is the geometry).
    // While a window manager takes the window in, its frame can read as nonsense (a frame of
    // 1 x 1 around the whole window): such margins are no frame.
    if (window_->isVisible() && window_->windowHandle()) {
        const QMargins m = window_->windowHandle()->frameMargins();
        const int limit = 200;
        const bool sane = m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 &&
                          m.left() < limit && m.top() < limit && m.right() < limit &&
                          m.bottom() < limit;
        return sane ? m : QMargins();
    }
    return lastFrame_;
}

bool QtForm::mapping() const {
    return mapping_.isValid() && !mapping_.hasExpired(mappingMs) &&
           form_.windowState() == WindowState::Normal &&
           toolkitState(window_->windowState()) == WindowState::Normal;
}

QSize QtForm::modelOuterSize() const {
    return QSize(toPixels(form_.width(), window_.get()), toPixels(form_.height(), window_.get()));
}

QPoint QtForm::modelOuterPos() const {
    return QPoint(toPixels(form_.left(), window_.get()), toPixels(form_.top(), window_.get()));
}

void QtForm::watchFrame() {
    if (!alive_ || tearingDown_ || !window_->isVisible()) {
        frameWatch_.stop();
        return;
    }
    const QMargins fm = frame();
    if (!fm.isNull() && fm != lastFrame_ && form_.windowState() == WindowState::Normal &&
        toolkitState(window_->windowState()) == WindowState::Normal)
        applyGeometry();
    const bool settled = !fm.isNull() && window_->size().grownBy(fm) == modelOuterSize();
    if (settled || frameWatchAge_.hasExpired(frameWatchMs)) {
        frameWatch_.stop();
        if (settled) {
            // Once now and once more after the window manager has had time for a late answer.
            reassertPlace();
            QTimer::singleShot(reassertMs, this, [this] { reassertPlace(); });
        }
    }
}

void QtForm::reassertPlace() {
    if (!alive_ || tearingDown_ || !window_->isVisible() || !window_->windowHandle() ||
        form_.windowState() != WindowState::Normal ||
        toolkitState(window_->windowState()) != WindowState::Normal)
        return;
    // A step aside and back: both are real moves, so the window manager places the window
    // again whatever it believes.
    const QMargins fm = frame();
    if (fm.isNull())
        return;
    const QPoint client = modelOuterPos() + QPoint(fm.left(), fm.top());
    pendingPlaces_.push_back(modelOuterPos() + QPoint(0, 1));
    pendingPlaces_.push_back(modelOuterPos());
    window_->setGeometry(QRect(client + QPoint(0, 1), window_->size()));
    window_->setGeometry(QRect(client, window_->size()));
}

void QtForm::applyGeometry() {
    if (form_.windowState() != WindowState::Normal)
        return;
    const QMargins fm = frame();
    lastFrame_ = fm;
    const QSize outer = modelOuterSize();
    const QPoint pos = modelOuterPos();
    const QSize inner(std::max(1, outer.width() - fm.left() - fm.right()),
                      std::max(1, outer.height() - fm.top() - fm.bottom()));
    requestedSize_ = inner;
    requestedOuter_ = outer;
    if (window_->size() != inner) {
        pendingSizes_.push_back(inner);
        askedSizes_.push_back({inner, outer, clock_.elapsed()});
        if (options_.fixedSize)
            window_->setFixedSize(inner);
        else
            window_->resize(inner);
    }
    // Where the window is comes from its client area and the frame the window manager tells
    // now; Qt's own idea of the frame can lag behind it, and so can a move that relies on it.
    const QPoint client = pos + QPoint(fm.left(), fm.top());
    if (window_->pos() != pos || window_->geometry().topLeft() != client) {
        pendingPlaces_.push_back(pos);
        if (fm.isNull())
            window_->move(pos);
        else
            window_->setGeometry(QRect(client, window_->size()));
    }
}

void QtForm::applyVisible(bool now) {
    if (form_.visible()) {
        // A window shown minimized is mapped once control is back in the event loop, in the
        // state the model has then: the handler that shows it sets its state next (the tray's
        // show/hide does), and a window mapped iconic and restored at once can stay iconic
        // under a window manager that has not taken it in yet. Shown minimized, it would not
        // be seen meanwhile either.
        if (!window_->isVisible() && form_.windowState() == WindowState::Minimized)
            iconicBefore_ = true;
        if (!now && !window_->isVisible() && form_.windowState() == WindowState::Minimized) {
            if (!showPosted_) {
                showPosted_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        showPosted_ = false;
                        if (alive_ && form_.visible() && !window_->isVisible())
                            applyVisible(true);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        const bool appearing = !shownByModel_;
        shownByModel_ = true;
        const bool wasVisible = window_->isVisible();
        if (!wasVisible) {
            mapping_.start();
            frameWatchAge_.start();
            frameWatch_.start();
            if (iconicBefore_)
                mappedAt_.start();
            else
                mappedAt_.invalidate();
            iconicBefore_ = false;
        }
        askingState_ = true;
        window_->setWindowState(qtState(form_.windowState()));
        askingState_ = false;
        window_->show();
        // Where the frame is known at once, the outer size is put right now.
        if (form_.windowState() == WindowState::Normal && !frame().isNull() &&
            frame() != lastFrame_)
            applyGeometry();
        if (!frame().isNull() && window_->size().grownBy(frame()) == modelOuterSize())
            mapping_.invalidate();
        // A window that comes up becomes the active one, as it does on the platform the program
        // was made for; the about box takes Enter and Esc at once.
        if (appearing && form_.windowState() != WindowState::Minimized) {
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
                    if (alive_ && !form_.visible())
                        window_->hide();
                },
                Qt::QueuedConnection);
        }
    }
}

void QtForm::applyState() {
    if (reportingState_)
        return;
    const WindowState state = form_.windowState();
    if (toolkitState(window_->windowState()) != state)
        requestState(state);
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
        const QRect normal = window_->normalGeometry();
        if (normal.isValid()) {
            const QMargins fm = frame();
            form_.platformSize(toTwips(normal.width() + fm.left() + fm.right(), window_.get()),
                               toTwips(normal.height() + fm.top() + fm.bottom(), window_.get()));
        }
    }
}

void QtForm::windowResized() {
    if (!alive_ || tearingDown_)
        return;
    if (window_->isMinimized() || !window_->isVisible())
        return;
    const QSize inner = window_->size();
    const QSize outer = inner.grownBy(frame());
    if (outer == modelOuterSize()) {
        pendingSizes_.clear();
        // Once the frame is known and the window has the model's size, it has been taken in.
        if (!frame().isNull())
            mapping_.invalidate();
        return;
    }
    if (mapping()) {
        // A window manager taking the window in moves and sizes it as it likes and tells its
        // frame late; the model's place and outer size are what the window gets.
        pendingSizes_.clear();
        applyGeometry();
        return;
    }
    // A size the binding asked for is an echo. If the outer size still differs, either the frame
    // has become known since or the echo is of an older request that came in last; the model's
    // outer size is put right rather than changed.
    auto it = std::find(pendingSizes_.begin(), pendingSizes_.end(), inner);
    if (modelOuterSize() == requestedOuter_ &&
        (it != pendingSizes_.end() || inner == requestedSize_)) {
        if (it != pendingSizes_.end())
            pendingSizes_.erase(pendingSizes_.begin(), it + 1);
        if ((frame() != lastFrame_ || inner != requestedSize_) &&
            toolkitState(window_->windowState()) == WindowState::Normal &&
            form_.windowState() == WindowState::Normal)
            applyGeometry();
        return;
    }
    if (askedLately(inner) && toolkitState(window_->windowState()) == WindowState::Normal &&
        form_.windowState() == WindowState::Normal) {
        applyGeometry();
        return;
    }
    requestedSize_ = QSize();
    guarded([&] {
        form_.userResized(toTwips(outer.width(), window_.get()),
                          toTwips(outer.height(), window_.get()));
    });
}

bool QtForm::askedLately(QSize inner) {
    const qint64 now = clock_.elapsed();
    std::erase_if(askedSizes_, [now](const AskedSize& a) { return now - a.at > askedSizeMs; });
    const QSize outer = modelOuterSize();
    return std::any_of(askedSizes_.begin(), askedSizes_.end(), [inner, outer](const AskedSize& a) {
        return a.inner == inner && a.outer == outer;
    });
}

void QtForm::windowMoved() {
    if (!alive_ || tearingDown_)
        return;
    if (window_->isMinimized() || !window_->isVisible() ||
        form_.windowState() != WindowState::Normal)
        return;
    const QMargins fm = frame();
    const QPoint pos = window_->geometry().topLeft() - QPoint(fm.left(), fm.top());
    if (mapping() && pos != modelOuterPos()) {
        pendingPlaces_.clear();
        applyGeometry();
        return;
    }
    if (pos == modelOuterPos()) {
        pendingPlaces_.clear();
        return;
    }
    auto it = std::find(pendingPlaces_.begin(), pendingPlaces_.end(), pos);
    if (it != pendingPlaces_.end()) {
        pendingPlaces_.erase(pendingPlaces_.begin(), it + 1);
        return;
    }
    // Shortly after the window came up, a client area at the model's outer place is the window
    // manager's late answer to a place asked before the frame was known: the frame goes there.
    if (!fm.isNull() && window_->geometry().topLeft() == modelOuterPos() &&
        frameWatchAge_.isValid() && !frameWatchAge_.hasExpired(frameWatchMs)) {
        applyGeometry();
        return;
    }
    guarded(
        [&] { form_.userMoved(toTwips(pos.x(), window_.get()), toTwips(pos.y(), window_.get())); });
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

void QtForm::windowStateChanged() {
    if (!alive_ || tearingDown_ || askingState_)
        return;
    // Nobody changes the state of a hidden window: what the window system says about it then
    // (a window manager lets go of a withdrawn window and its minimized state with it) is not a
    // change the model may take, or the next show would start from the wrong state.
    if (!window_->isVisible() || !form_.visible())
        return;
    const WindowState state = toolkitState(window_->windowState());
    if (state == form_.windowState())
        return;
    // A window manager reports a window minimized that was mapped minimized, or that it had
    // minimized before the window was withdrawn, once it has taken the window in again: by then
    // the model may have it restored. Such a report right after the map is an echo; Qt has
    // taken it for the window's state all the same, so the model's state is asked for again.
    if (state == WindowState::Minimized && mappedAt_.isValid() &&
        !mappedAt_.hasExpired(mappedEchoMs)) {
        mappedAt_.invalidate();
        requestState(form_.windowState());
        return;
    }
    double w = form_.width(), h = form_.height();
    if (state != WindowState::Minimized && window_->isVisible()) {
        // A window back to normal takes its normal geometry, which the window system may not
        // have reported yet.
        const QMargins fm = frame();
        const QRect normal = window_->normalGeometry();
        const QSize outer = state == WindowState::Normal && normal.isValid()
                                ? normal.size().grownBy(fm)
                                : window_->size().grownBy(fm);
        w = toTwips(outer.width(), window_.get());
        h = toTwips(outer.height(), window_.get());
    }
    reportingState_ = true;
    guarded([&] { form_.userChangedState(state, w, h); });
    reportingState_ = false;
}

void QtForm::windowClosing() {
    if (!alive_ || !form_.enabled())
        return;
    guarded([this] { form_.userClose(); });
    if (alive_ && afterClose)
        afterClose();
}

void QtForm::setTopmost(bool topmost) {
    if (!alive_)
        return;
    const bool isTop = window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (isTop != topmost) {
        // The window system is told about the flag on the window as it is: setting it on the
        // widget would unmap and map the window again, which a window manager can lose, and it
        // would flicker.
        Qt::WindowFlags flags = window_->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
        window_->overrideWindowFlags(flags);
        if (QWindow* handle = window_->windowHandle())
            handle->setFlags(flags);
    }
    if (!window_->isVisible()) {
        // Shown here before the model shows it (a stored option at start-up): the window manager
        // takes it in as it does any window that comes up.
        mapping_.start();
        frameWatchAge_.start();
        frameWatch_.start();
        mappedAt_.invalidate();
    }
    window_->show();
    window_->raise();
    if (!form_.visible())
        guarded([this] { form_.show(); });
}

bool QtForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !alive_ ||
        watched != static_cast<QObject*>(window_->windowHandle()))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (defaultModel_ && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                          key->key() == Qt::Key_Enter)) {
        guarded([this] { defaultModel_->click(); });
        return true;
    }
    if (form_.keyPreview && window_->isEnabled()) {
        const int code = keyCode(key->key());
        const int shift = shiftMask(key->modifiers());
        if (code)
            guarded([&] { form_.userKeyDown(code, shift); });
    }
    // Other keys go on to the widget with the focus.
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit::qt
