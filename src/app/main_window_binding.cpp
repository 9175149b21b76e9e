#include "app/main_window_binding.h"

#include <QMenuBar>

#include "toolkit/qt/qt_guard.h"

namespace app {

using toolkit::qt::guarded;
using toolkit::qt::QtForm;

MainWindowBinding::MainWindowBinding(window::MainWindow& m, toolkit::qt::QtDesktop& desktop,
                                     QWidget* client)
    : m_(m), desktop_(desktop) {
    form_ = std::make_unique<QtForm>(m.mainForm, desktop, QtForm::Options{}, client);
    // What a screen reader says for each control, in the language of the captions.
    form_->addButton(m.clearButton)->setAccessibleName(QString::fromUtf8("リストをすべて消去"));
    form_->addList(m.titleList)->setAccessibleName(QString::fromUtf8("再生リスト"));
    form_->window()->menuBar()->setAccessibleName(QString::fromUtf8("メニュー"));
    // pathList and trayHost never show: the one holds paths, the other only takes the tray's
    // callbacks, which come through the desktop below.
    form_->afterClose = [&m] {
        if (!m.ended)
            m.endProgram();
    };
    desktop.onTrayClick = [&m](toolkit::TrayClick click) {
        if (!m.ended)
            guarded([&m, click] { m.trayHost.trayClicked(click); });
    };
    desktop.setTrayMenu(&m.trayMenu);
    m.onAboutBoxLoaded = [this](window::AboutBox& box) { bindAboutBox(box); };
}

MainWindowBinding::~MainWindowBinding() {
    m_.onAboutBoxLoaded = nullptr;
    desktop_.onTrayClick = nullptr;
    desktop_.setTrayMenu(nullptr);
    aboutBox_.reset();
    form_.reset();
}

void MainWindowBinding::bindAboutBox(window::AboutBox& box) {
    // A box loaded before has gone with its model by now.
    aboutBox_.reset();
    QtForm::Options options;
    options.fixedSize = true;
    options.closeButton = false;
    options.toolWindow = true;
    options.owner = form_->window();
    aboutBox_ = std::make_unique<QtForm>(box.form, desktop_, options);
    aboutBox_->addPicture(box.icon);
    aboutBox_->addLabel(box.title);
    aboutBox_->addLabel(box.version);
    aboutBox_->addLabel(box.rights);
    aboutBox_->addLabel(box.credit);
    aboutBox_->addButton(box.closeButton, true);
}

} // namespace app
