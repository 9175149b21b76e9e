#include "ui/about_box.h"

#include "window/main_window.h"

namespace ui {

namespace {

using window::AboutBox;
using window::MainWindow;

// Design-time state of the box.
void designAboutBox(AboutBox& a) {
    a.form.setCaption("ﾊﾞｰｼﾞｮﾝ情報");
    // Client area 3930 x 1095 twips; the outer size adds the fixed dialog frame.
    a.form.design(0, 0, 4050, 1500);
    a.icon.design(150, 120, 510, 510);
    a.icon.setPicture(toolkit::Picture::Disc);
    a.title.design(810, 180, 1515, 240);
    a.version.design(840, 450, 795, 225);
    a.rights.setCaption("(C) 2026 Pelumo");
    a.rights.design(810, 720, 1515, 240);
    a.credit.setCaption("GPL-3.0+");
    a.credit.design(2460, 720, 825, 225);
    a.closeButton.design(2850, 120, 960, 345);
}

// Load handler of the box: it stays above every window and the main window takes no input
// while it is open.
void loadAboutBox(MainWindow& m, AboutBox& a) {
    a.form.setCaption("ﾊﾞｰｼﾞｮﾝ情報");
    m.mainForm.setEnabled(false);
    a.windowHandle = a.form.handle();
    m.services.desktop.setTopmost(a.windowHandle, true);
}

} // namespace

void showAboutBox(MainWindow& m) {
    // Loading a box that is already loaded runs no Load handler again; the box only moves to the
    // main window's corner.
    if (!m.aboutBox) {
        m.aboutBox = std::make_unique<AboutBox>();
        AboutBox& a = *m.aboutBox;
        designAboutBox(a);
        a.closeButton.onClick = [&m] {
            if (!m.ended)
                closeAboutBox(m);
        };
        // The binding builds the box's window before its Load handler places it on top.
        if (m.onAboutBoxLoaded)
            m.onAboutBoxLoaded(a);
        loadAboutBox(m, a);
    }
    AboutBox& a = *m.aboutBox;
    a.form.hide();
    a.form.move(m.mainForm.left(), m.mainForm.top());
    a.form.show();
}

// The box whose button runs this is destroyed at the end: nothing of it is touched afterwards,
// here or in the button's click().
void closeAboutBox(MainWindow& m) {
    if (!m.aboutBox)
        return;
    toolkit::Desktop& d = m.services.desktop;
    d.setTopmost(m.aboutBox->windowHandle, false);
    if (m.alwaysOnTopItem.checked())
        d.setTopmost(m.state.mainWindowHandle, true);
    m.mainForm.setEnabled(true);
    m.aboutBox.reset();
}

} // namespace ui
