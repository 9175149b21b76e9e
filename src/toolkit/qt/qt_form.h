#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QSize>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/form.h"
#include "toolkit/list_box.h"
#include "toolkit/menu_item.h"
#include "toolkit/qt/qt_desktop.h"
#include "toolkit/qt/qt_list.h"
#include "toolkit/window_sync.h"

class QKeyEvent;

namespace toolkit::qt {

class FormWindow;

// Shows a toolkit::Form as a top-level Qt window with its menu bar and its children, placed
// absolutely in twips. The model is the truth: its changes are applied to the widgets at once,
// and what the user or the window manager does is written to the model, which raises the events.
// Which of the window system's reports are the user's, and which are echoes, late answers or
// passing states, is WindowSync's to decide (toolkit/window_sync.h).
//
// The form and its controls may die before the binding (a dialog that is unloaded): the binding
// notices it, hides its window and calls nothing in the model any more.
class QtForm : public QObject {
public:
    struct Options {
        bool fixedSize = false;  // a dialog frame the user cannot size
        bool closeButton = true; // a close box in the title bar
        bool toolWindow = false; // not in the task bar
        // The window this one belongs to (null: none): the window manager keeps this one with it
        // (above it, iconified with it, out of the task bar), this one comes back with it when
        // it is shown again, and the owner takes no input, from the keyboard or the mouse, while
        // this one is shown.
        QWidget* owner = nullptr;
    };

    // 'client': a widget made beforehand to become the client area (one that a player widget
    // already sits in); the window takes it over. Null: the binding makes one.
    QtForm(Form& form, QtDesktop& desktop, Options options, QWidget* client = nullptr);
    QtForm(Form& form, QtDesktop& desktop) : QtForm(form, desktop, Options{}) {}
    ~QtForm() override;
    QtForm(const QtForm&) = delete;
    QtForm& operator=(const QtForm&) = delete;

    QMainWindow* window() const;
    // The widget the children are placed in (under the menu bar); a player widget takes it as its
    // parent and places itself.
    QWidget* clientArea() const { return client_; }

    // 'defaultAndCancel': Enter and Esc in the window press this button.
    QPushButton* addButton(CommandButton& button, bool defaultAndCancel = false);
    QListView* addList(ListBox& list);
    QWidget* addLabel(Label& label);
    QWidget* addPicture(PictureBox& picture);

    // Runs after the user closed the window and its Unload handler ran.
    std::function<void()> afterClose;

    // False once the form or one of its bound controls has gone.
    bool alive() const { return life_ != Life::Gone; }

    // The Qt objects standing for model objects (null when there is none).
    QAction* action(const MenuItem& item) const;
    QMenu* menu(const MenuItem& item) const;
    QWidget* widget(const Control& control) const;
    ListBinding* listBinding(const ListBox& list) const;

    // Puts the window on top of all others or releases it, keeping its place, size and state,
    // and shows it.
    void setTopmost(bool topmost);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FormWindow;
    struct Watch;

    // The observer of a control: 'apply' runs for each change while the binding is alive, and
    // the control's death is noticed.
    std::function<void(Change)> watch(std::function<void(Change)> apply);
    void controlGone();
    void bindChild(Control& control, QWidget* w);
    void bindMenus();
    void bindItem(MenuItem& item, QAction* action);
    void applyChildGeometry(const Control& c, QWidget* w);

    // ---- window geometry and state (qt_form_window.cpp, qt_form_x11.cpp) ----
    // Model changes go to 'sync_' and what it asks for is done; what the window system reports
    // goes to it as well. On X11 the reports are the X server's own events, read before Qt turns
    // them into its geometry (Qt reads a window's place and frame back from the server when it
    // handles an event, which, while a window manager takes the window in, can be a passing state).
    class XcbReports;
    void startSync();
    void applyGeometry();
    void applyState();
    void applyVisible(bool now = false);
    void showNow();
    void drain();
    // A drain once the event loop has control again (after an X event was handled).
    void postDrain();
    bool drainPosted_ = false;
    WindowState modelState() const;
    void perform(const WindowSync::Action& a);
    void configure(const Rect& client);
    void queryPlace();
    void requestState(WindowState state);
    WindowSync::Time now() const { return clock_.elapsed(); }
    QSize modelOuterSize() const;
    QPoint modelOuterPos() const;
    QMargins frame() const;
    void windowResized();
    void windowMoved();
    void windowStateChanged();
    void windowClosing();
    void userChangedState(WindowState state);
    void ownerShown();
    void ownerExposed();
    bool ownerReturning_ = false;
    void userChangedGeometry(const WindowSync::Action& a);
    bool reportingGeometry_ = false;

    WindowSync sync_;
    QElapsedTimer clock_;
    QTimer wake_;
    bool draining_ = false;
    std::unique_ptr<XcbReports> xcb_;

    Form& form_;
    QtDesktop& desktop_;
    Options options_;
    std::int32_t handle_;
    std::unique_ptr<FormWindow> window_;
    QWidget* client_ = nullptr;
    // The binding's life: bound to its form; the form or one of its controls gone, so that nothing
    // of the model is touched any more; or the binding going while its form is still there, so
    // that it only lets go of the model.
    enum class Life { Bound, Gone, TearingDown };
    Life life_ = Life::Bound;
    bool bound() const { return life_ == Life::Bound; }
    bool reportingState_ = false;
    bool askingState_ = false;
    // The model's visibility as last applied, and a hide or a minimized show waiting for the
    // event loop.
    bool shownByModel_ = false;
    bool hidePosted_ = false;
    bool showPosted_ = false;
    bool shownMinimized_ = false;
    std::vector<Control*> bound_;
    std::map<const Control*, QWidget*> widgets_;
    std::map<const MenuItem*, QAction*> actions_;
    std::map<const MenuItem*, QMenu*> menus_;
    std::map<const ListBox*, ListBinding*> lists_;
    QPushButton* defaultButton_ = nullptr;
    CommandButton* defaultModel_ = nullptr;
};

} // namespace toolkit::qt
