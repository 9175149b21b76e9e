#include "shell/tray_icon.h"

#include "toolkit/utf8.h"
#include "window/main_window.h"

namespace shell {

namespace {

// The most UTF-16 units a tip holds.
constexpr std::size_t tipUnits = 63;

void setTrayIcon(window::MainWindow& m, toolkit::Picture picture) {
    m.state.trayIcon.picture = picture;
    m.state.trayIcon.tip = trayTip(m.mainForm.caption());
}

} // namespace

void addTrayIcon(window::MainWindow& m) {
    setTrayIcon(m, toolkit::Picture::Disc);
    m.services.desktop.trayNotify(toolkit::TrayRequest::Add, m.state.trayIcon);
}

void removeTrayIcon(window::MainWindow& m) {
    m.services.desktop.trayNotify(toolkit::TrayRequest::Remove, m.state.trayIcon);
}

// Every tick turns the disc, whether the tip changed or not.
void turnTrayDisc(window::MainWindow& m) {
    const toolkit::Picture second = m.trayHost.picture();
    setTrayIcon(m, m.state.trayIcon.picture == second ? toolkit::Picture::Disc : second);
    m.services.desktop.trayNotify(toolkit::TrayRequest::Update, m.state.trayIcon);
}

void onTrayClick(window::MainWindow& m, toolkit::TrayClick click) {
    switch (click) {
    case toolkit::TrayClick::Left:
        showOrHideWindow(m);
        break;
    case toolkit::TrayClick::Right:
        m.services.desktop.popupMenu(m.trayMenu);
        break;
    }
}

void showOrHideWindow(window::MainWindow& m) {
    if (m.mainForm.windowState() == toolkit::WindowState::Minimized) {
        m.mainForm.show();
        m.mainForm.setWindowState(m.state.windowStateToRestore);
    } else {
        m.mainForm.setWindowState(toolkit::WindowState::Minimized);
        // Without a notification area nothing could show a hidden window again.
        if (m.services.desktop.trayAvailable())
            m.mainForm.hide();
    }
}

std::u16string trayTip(const std::string& caption) {
    std::u16string tip = toolkit::utf8ToUtf16(caption);
    if (tip.size() > tipUnits) {
        std::size_t keep = tipUnits;
        // A high surrogate at the cut would lose its partner.
        if (tip[keep - 1] >= 0xD800 && tip[keep - 1] <= 0xDBFF)
            --keep;
        tip.resize(keep);
    }
    return tip;
}

} // namespace shell
