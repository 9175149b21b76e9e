#pragma once

// What the files of the form binding share: the top-level window class and small conversions.

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QEvent>
#include <QMainWindow>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/qt/qt_form.h"
#include "toolkit/qt/qt_text.h"

struct xcb_connection_t;

namespace toolkit::qt {

inline WindowState toolkitState(Qt::WindowStates s) {
    if (s & Qt::WindowMinimized)
        return WindowState::Minimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowState::Maximized;
    return WindowState::Normal;
}

inline Qt::WindowState qtState(WindowState s) {
    if (s == WindowState::Minimized)
        return Qt::WindowMinimized;
    if (s == WindowState::Maximized)
        return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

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

// The X server's events about one top-level window, handed to the binding's WindowSync in the
// order the server sent them, and the few X requests the binding makes itself. Exists only on
// the xcb platform.
class QtForm::XcbReports : public QAbstractNativeEventFilter {
public:
    // Null where the application does not run on X11.
    static std::unique_ptr<XcbReports> attach(QtForm& form);
    ~XcbReports() override;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

    std::uint32_t window() const { return window_; }
    // Asks the window manager for this client area (in logical pixels, as every place and size
    // here), whatever Qt believes the window has.
    void configure(const Rect& client);
    // The client area's place on the screen and its size, read from the server now.
    std::optional<Rect> geometry() const;
    // Puts the window on top of the others or releases it, through the window manager: Qt's own
    // flag, changed on a window that has been mapped, makes Qt create a new native window at its
    // next show, which takes the native windows of its children with the old one and leaves the
    // windows it owns tied to one that is gone.
    void setAbove(bool above);
    // Tells the window manager again which window this one belongs to (ICCCM WM_TRANSIENT_FOR).
    void setTransientFor(std::uintptr_t owner);

    struct Atoms {
        std::uint32_t frameExtents = 0, netState = 0, maxVert = 0, maxHorz = 0, hidden = 0,
                      fullScreen = 0, wmState = 0, above = 0;
    };

private:
    XcbReports(QtForm& form, xcb_connection_t* c, std::uint32_t window, std::uint32_t root,
               Atoms atoms);
    void readFrame();
    void readState();
    void askAbove(bool above);
    const QWindow* qtWindow() const;

    QtForm& form_;
    xcb_connection_t* c_;
    std::uint32_t window_;
    std::uint32_t root_;
    std::uint32_t parent_;
    Atoms atoms_;
    bool above_ = false;
};

} // namespace toolkit::qt
