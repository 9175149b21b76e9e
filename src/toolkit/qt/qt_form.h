#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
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

namespace toolkit::qt {

class FormWindow;

// Shows a toolkit::Form as a top-level Qt window with its menu bar and its children, placed
// absolutely in twips. The model is the truth: its changes are applied to the widgets at once,
// and what the user or the window manager does is written to the model, which raises the events.
// Reports of the window system that only echo a change the model made are ignored.
//
// The form and its controls may die before the binding (a dialog that is unloaded): the binding
// notices it, hides its window and calls nothing in the model any more.
class QtForm : public QObject {
public:
    struct Options {
        bool fixedSize = false;  // a dialog frame the user cannot size
        bool closeButton = true; // a close box in the title bar
        bool toolWindow = false; // not in the task bar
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
    bool alive() const { return alive_; }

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

    void applyGeometry();
    void applyState();
    void applyVisible(bool now = false);
    void applyChildGeometry(const Control& c, QWidget* w);

    QMargins frame() const;
    // True for a short while after the window is shown, while the window system takes it in.
    bool mapping() const;
    // Qt says nothing when the window manager tells the frame's size: while a shown window's
    // frame may still come, it is looked at every little while.
    void watchFrame();
    // Asks the window system for the model's outer place even where Qt believes the window is
    // there already: a window manager still taking the window in can leave the window at an
    // older place without telling, and takes a request for the place it believes in for none.
    void reassertPlace();
    static constexpr int reassertMs = 400;
    QTimer frameWatch_;
    QElapsedTimer frameWatchAge_;
    static constexpr int frameWatchMs = 5000;
    static constexpr int mappingMs = 500;
    QSize modelOuterSize() const;
    QPoint modelOuterPos() const;
    void windowResized();
    void windowMoved();
    void windowStateChanged();
    void windowClosing();

    Form& form_;
    QtDesktop& desktop_;
    Options options_;
    std::int32_t handle_;
    std::unique_ptr<FormWindow> window_;
    QWidget* client_ = nullptr;
    bool alive_ = true;
    bool tearingDown_ = false;
    bool reportingState_ = false;
    QMargins lastFrame_;
    QElapsedTimer mapping_;
    // Inner sizes and outer places asked of the window system and not yet confirmed.
    std::vector<QSize> pendingSizes_;
    QSize requestedSize_;
    QSize requestedOuter_;
    std::vector<QPoint> pendingPlaces_;
    // Every inner size asked for lately, with the model's outer size it stood for and when it
    // was asked: a window manager can answer an older request after a newer one has been
    // confirmed.
    struct AskedSize {
        QSize inner;
        QSize outer;
        qint64 at;
    };
    std::vector<AskedSize> askedSizes_;
    QElapsedTimer clock_;
    static constexpr int askedSizeMs = 1000;
    bool askedLately(QSize inner);
    // Since when the window is mapped after it was shown minimized (invalid otherwise, and once
    // a late minimized report has been put right).
    QElapsedTimer mappedAt_;
    bool iconicBefore_ = false;
    static constexpr int mappedEchoMs = 400;
    void requestState(WindowState state);
    bool askingState_ = false;
    // The model's visibility as last applied, and a hide waiting for the event loop.
    bool shownByModel_ = false;
    bool hidePosted_ = false;
    bool showPosted_ = false;
    std::vector<Control*> bound_;
    std::map<const Control*, QWidget*> widgets_;
    std::map<const MenuItem*, QAction*> actions_;
    std::map<const MenuItem*, QMenu*> menus_;
    std::map<const ListBox*, ListBinding*> lists_;
    QPushButton* defaultButton_ = nullptr;
    CommandButton* defaultModel_ = nullptr;
};

} // namespace toolkit::qt
