#include "ui/about_box.h"

#include "ui/main_window.h"

namespace ui {

namespace {

// Load handler of frmAbout.
void aboutLoad(MainWindow &m, AboutBox &a) {
    a.frmAbout.setCaption("ﾊﾞｰｼﾞｮﾝ情報");
    m.Form1.setEnabled(false);
    a.handle = a.frmAbout.handle();
    m.svc.desktop.setTopmost(a.handle, true);
}

} // namespace

void about_Click(MainWindow &m) {
    // Loading a box that is already loaded runs no Load handler again; the box only moves to the
    // main window's corner.
    if (!m.frmAbout) {
        m.frmAbout = std::make_unique<AboutBox>();
        AboutBox &a = *m.frmAbout;
        a.cmdOK.onClick = [&m] {
            if (!m.ended)
                cmdOK_Click(m);
        };
        // The binding builds the box's window before its Load handler places it on top.
        if (m.aboutLoaded)
            m.aboutLoaded(a);
        aboutLoad(m, a);
    }
    AboutBox &a = *m.frmAbout;
    a.frmAbout.hide();
    a.frmAbout.move(m.Form1.left(), m.Form1.top());
    a.frmAbout.show();
}

// The box whose button runs this is destroyed at the end: nothing of it is touched afterwards,
// here or in the button's click().
void cmdOK_Click(MainWindow &m) {
    if (!m.frmAbout)
        return;
    toolkit::Desktop &d = m.svc.desktop;
    d.setTopmost(m.frmAbout->handle, false);
    if (m.zenmen.checked())
        d.setTopmost(m.st.mainHwnd, true);
    m.Form1.setEnabled(true);
    m.frmAbout.reset();
}

} // namespace ui
