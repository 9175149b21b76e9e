#include "app/main_window_binding.h"

#include "toolkit/qt/qt_guard.h"

namespace app {

using toolkit::qt::guarded;
using toolkit::qt::QtForm;

MainWindowBinding::MainWindowBinding(ui::MainWindow &m, toolkit::qt::QtDesktop &desktop,
                                     QWidget *client)
    : m_(m), desktop_(desktop) {
    form_ = std::make_unique<QtForm>(m.Form1, desktop, QtForm::Options{}, client);
    form_->addButton(m.en);
    form_->addList(m.List1);
    // List2 and picResult never show: the one holds paths, the other only takes the tray's
    // callbacks, which come through the desktop below.
    form_->afterClose = [&m] {
        if (!m.ended)
            m.endProgram();
    };
    desktop.onTrayMouse = [&m](int x) {
        if (!m.ended)
            guarded([&m, x] { m.picResult.mouseMove(0, 0, x, 0); });
    };
    m.aboutLoaded = [this](ui::AboutBox &box) { bindAbout(box); };
}

MainWindowBinding::~MainWindowBinding() {
    m_.aboutLoaded = nullptr;
    desktop_.onTrayMouse = nullptr;
    about_.reset();
    form_.reset();
}

void MainWindowBinding::bindAbout(ui::AboutBox &box) {
    // A box loaded before has gone with its model by now.
    about_.reset();
    QtForm::Options options;
    options.fixedSize = true;
    options.closeButton = false;
    options.toolWindow = true;
    about_ = std::make_unique<QtForm>(box.frmAbout, desktop_, options);
    about_->addPicture(box.picIcon);
    about_->addLabel(box.lblTitle);
    about_->addLabel(box.lblVersion);
    about_->addLabel(box.lblDescription);
    about_->addLabel(box.Label1);
    about_->addButton(box.cmdOK, true);
}

} // namespace app
