#include "shell/tray_icon.h"

#include "toolkit/utf8.h"
#include "window/main_window.h"

namespace shell {

namespace {

constexpr std::size_t tipUnits = 64;

void setTrayIcon(window::MainWindow& m, toolkit::Picture picture) {
    m.state.trayIcon.picture = picture;
    m.state.trayIcon.tip = tipField(m.mainForm.caption());
}

} // namespace

void addTrayIcon(window::MainWindow& m) {
    setTrayIcon(m, toolkit::Picture::Disc);
    m.services.desktop.trayNotify(toolkit::TrayMessage::Add, m.state.trayIcon);
}

void removeTrayIcon(window::MainWindow& m) {
    m.services.desktop.trayNotify(toolkit::TrayMessage::Delete, m.state.trayIcon);
}

// The tip field always holds its NUL within the 64 units, so it never equals a caption taken
// whole; every tick therefore turns the disc.
void turnTrayDisc(window::MainWindow& m) {
    const toolkit::Picture second = m.trayHost.picture();
    setTrayIcon(m, m.state.trayIcon.picture == second ? toolkit::Picture::Disc : second);
    m.services.desktop.trayNotify(toolkit::TrayMessage::Modify, m.state.trayIcon);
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

std::u16string tipField(const std::string& caption) {
    std::u16string tip = toolkit::utf8ToUtf16(caption);
    if (tip.size() > tipUnits - 1) {
        std::size_t keep = tipUnits - 1;
        // A high surrogate at the cut would lose its partner.
        if (tip[keep - 1] >= 0xD800 && tip[keep - 1] <= 0xDBFF)
            --keep;
        tip.resize(keep);
    }
    tip.push_back(u'\0');
    tip.resize(tipUnits, u' ');
    return tip;
}

} // namespace shell
