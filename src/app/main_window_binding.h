#pragma once

#include <QWidget>
#include <memory>

#include "toolkit/qt/qt_desktop.h"
#include "toolkit/qt/qt_form.h"
#include "ui/main_window.h"

namespace app {

// Shows the main window and its about box on screen: the form binding of Form1 with its visible
// controls, the tray's presses as picResult's callbacks, and the about box's window each time the
// program loads one.
class MainWindowBinding {
public:
    // 'client' is the client area made beforehand, the player widget already in it.
    MainWindowBinding(ui::MainWindow &m, toolkit::qt::QtDesktop &desktop, QWidget *client);
    ~MainWindowBinding();
    MainWindowBinding(const MainWindowBinding &) = delete;
    MainWindowBinding &operator=(const MainWindowBinding &) = delete;

    toolkit::qt::QtForm &form() { return *form_; }
    toolkit::qt::QtForm *about() { return about_.get(); }

private:
    void bindAbout(ui::AboutBox &box);

    ui::MainWindow &m_;
    toolkit::qt::QtDesktop &desktop_;
    std::unique_ptr<toolkit::qt::QtForm> form_;
    std::unique_ptr<toolkit::qt::QtForm> about_;
};

} // namespace app
