#include "ui/main_window.h"

#include "playback/display_modes.h"
#include "playback/track_advance.h"
#include "playback/track_start.h"
#include "playback/window_layout.h"
#include "playlist/file_drop.h"
#include "playlist/list_files.h"
#include "playlist/list_model.h"
#include "shell/poll_loop.h"
#include "shell/startup.h"
#include "ui/about_box.h"
#include "ui/tray_icon.h"

namespace ui {

AboutBox::AboutBox() {
    frmAbout.setCaption("ﾊﾞｰｼﾞｮﾝ情報");
    // Client area 3930 x 1095 twips; the outer size adds the fixed dialog frame.
    frmAbout.design(0, 0, 4050, 1500);
    picIcon.design(150, 120, 510, 510);
    picIcon.setPicture(toolkit::Picture::Disc);
    lblTitle.design(810, 180, 1515, 240);
    lblVersion.design(840, 450, 795, 225);
    lblDescription.setCaption("(C) 2026 Pelumo");
    lblDescription.design(810, 720, 1515, 240);
    Label1.setCaption("GPL-3.0+");
    Label1.design(2460, 720, 825, 225);
    cmdOK.design(2850, 120, 960, 345);
}

MainWindow::MainWindow(Services services, player::MediaPlayer& player)
    : svc(services), viwe(player) {
    // Design-time state: the client area is 7155 x 4095 at 165, 450; start-up replaces it.
    Form1.setCaption("Pelumo");
    Form1.design(165, 450 - 690, 7275, 4095 + 690 + 60);
    Form1.keyPreview = true;
    viwe.move(0, 0, 5430, 4095);
    en.design(5460, 0, 1665, 195);
    List1.design(5490, 210, 1620, 4020);
    List2.design(5490, 2940, 2175, 3660, false);
    picResult.design(5790, 720, 480, 480, false);
    picResult.setPicture(toolkit::Picture::DiscMirrored);

    file.items = {&hia, &open, &hozon};
    hyou.items = {&cot, &lis, &zenmen, &rand, &resi};
    aaa.items = {&aaa0, &aaa3, &aaa4, &sena, &aaa1, &aaa5, &sen, &aaa2, &aaa6};
    Form1.menus = {&file, &hyou, &full, &nextf, &about, &aaa};

    bindEvents();
    Timer1.attach(svc.clock);
    Timer2.attach(svc.clock);
}

MainWindow::~MainWindow() {
    Timer1.detach();
    Timer2.detach();
}

void MainWindow::endProgram() {
    ended = true;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    svc.desktop.endProgram();
}

// Which handler each event runs. Every handler takes the main window; nothing runs once the
// program has ended.
void MainWindow::bindEvents() {
    MainWindow& m = *this;
    auto on = [&m](auto handler) {
        return [&m, handler](auto&&... args) {
            if (!m.ended) handler(m, std::forward<decltype(args)>(args)...);
        };
    };

    Form1.onLoad = on(shell::Form_Load);
    Form1.onUnload = on(shell::Form_Unload);
    Form1.onResize = on(playback::Form_Resize);
    Form1.onKeyDown = on(playback::Form_KeyDown);

    en.onClick = on(playlist::en_Click);
    List1.onClick = on(playback::List1_Click);
    List1.onMouseDown = on(playlist::List1_MouseDown);
    List1.onDragOver = on(playlist::List1_OLEDragOver);
    List1.onDragDrop = on(playlist::List1_OLEDragDrop);
    picResult.onMouseMove = on(picResult_MouseMove);
    Timer1.onTimer = on(shell::Timer1_Timer);
    Timer2.onTimer = on(Timer2_Timer);

    hia.onClick = on(playlist::hia_Click);
    open.onClick = on(playlist::open_Click);
    hozon.onClick = on(playlist::hozon_Click);
    cot.onClick = on(playback::cot_Click);
    lis.onClick = on(playback::lis_Click);
    zenmen.onClick = on(playback::zenmen_Click);
    rand.onClick = on(playback::rand_Click);
    resi.onClick = on(playback::resi_Click);
    full.onClick = on(playback::full_Click);
    nextf.onClick = on(playback::nextf_Click);
    about.onClick = on(about_Click);

    // The tray popup's forwarding items run their twins' handlers.
    aaa0.onClick = on(playlist::hia_Click);
    aaa3.onClick = on(playlist::open_Click);
    aaa4.onClick = on(playlist::hozon_Click);
    aaa1.onClick = on(playback::nextf_Click);
    aaa5.onClick = on(showHide);
    aaa2.onClick = on(about_Click);
    aaa6.onClick = on(shell::aaa6_Click);
}

} // namespace ui
