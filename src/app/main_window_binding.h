#pragma once

#include <QWidget>
#include <memory>

#include "toolkit/qt/qt_desktop.h"
#include "toolkit/qt/qt_form.h"
#include "ui/main_window.h"

namespace app {

// Shows the main window and its about box on screen: the form binding of mainForm with its visible
// controls, the tray's presses as trayHost's callbacks, trayMenu as the tray's menu, and the about
// box's window each time the program loads one.
class MainWindowBinding {
public:
    // 'client' is the client area made beforehand, the player widget already in it.
    MainWindowBinding(window::MainWindow& m, toolkit::qt::QtDesktop& desktop, QWidget* client);
    ~MainWindowBinding();
    MainWindowBinding(const MainWindowBinding&) = delete;
    MainWindowBinding& operator=(const MainWindowBinding&) = delete;

    toolkit::qt::QtForm& form() { return *form_; }
    toolkit::qt::QtForm* aboutBox() { return aboutBox_.get(); }

private:
    void bindAboutBox(window::AboutBox& box);

    window::MainWindow& m_;
    toolkit::qt::QtDesktop& desktop_;
    std::unique_ptr<toolkit::qt::QtForm> form_;
    std::unique_ptr<toolkit::qt::QtForm> aboutBox_;
};

} // namespace app
