#include "shell/startup.h"

#include <cmath>

#include "playback/display_modes.h"
#include "playback/track_advance.h"
#include "playback/window_layout.h"
#include "playlist/list_files.h"
#include "shell/settings_file.h"
#include "toolkit/failure.h"
#include "ui/main_window.h"
#include "ui/tray_icon.h"

namespace shell {

namespace {

// Writes set.ini; when it cannot be written the previous file stays as it was, the user is told,
// and the exit goes on.
void saveSettings(ui::MainWindow &m, bool clamp) {
    try {
        writeSettings(m, clamp);
    } catch (const toolkit::Failure &) {
        m.svc.desktop.messageBox({.text = "set.ini を保存できませんでした",
                                  .title = "エラー",
                                  .icon = toolkit::MsgIcon::Error,
                                  .buttons = toolkit::MsgButtons::Ok});
    }
}

// The tray icon goes before the end, and the end comes whatever the tray call does.
void removeTrayAndEnd(ui::MainWindow &m) {
    try {
        ui::trayDelete(m);
    } catch (const toolkit::Failure &) {
    }
    m.endProgram();
}

} // namespace

void Form_Load(ui::MainWindow &m) {
    if (m.svc.desktop.previousInstance()) {
        m.endProgram();
        return;
    }
    m.aaa.setVisible(false);
    ensureSettingsFile(m);
    ui::trayAdd(m);
    m.st.mainHwnd = m.Form1.handle();
    m.svc.random.seedFromClock();
    firstRead(m);
    m.List1.oleDropMode = toolkit::OleDropManual;
    m.viwe.move(10, 8);
    m.List1.setWidth(1550);
    m.pv.listPanelWidth = static_cast<std::int32_t>(std::nearbyint(m.List1.width()));
    m.en.setWidth(m.pv.listPanelWidth - 50);
    m.st.normalMargin = 130;
    m.st.maximizedMargin = 190;
    m.Form1.setHeight(m.viwe.height() + 700);
    m.st.requestIndex = 1;
    openf(m);
    // The second settings read yields to the event loop; an exit taken there has ended the
    // program, and the window must not be shown after it.
    if (m.ended)
        return;
    playback::geo(m);
}

void openf(ui::MainWindow &m) {
    toolkit::ResumeNext rn;
    rn.step([&] { secondRead(m); });
    if (m.ended)
        return;
    // The menu items start as designed, so one run of a toggle gives the stored option.
    if (rn.test([&] { return m.st.settingFlags[0] == 1; }))
        rn.step([&] { playback::cot_Click(m); });
    if (rn.test([&] { return m.st.settingFlags[1] == 1; }))
        rn.step([&] { playback::lis_Click(m); });
    if (rn.test([&] { return m.st.settingFlags[2] == 1; }))
        rn.step([&] { playback::zenmen_Click(m); });
    if (rn.test([&] { return m.st.settingFlags[3] == 1; }))
        rn.step([&] { playback::rand_Click(m); });
    rn.step([&] { m.st.controlsHidden = m.cot.checked() ? 0 : 1; });
    rn.step([&] { playlist::loadDefaultList(m); });
    rn.step([&] { m.Form1.setWidth(m.viwe.width() + m.pv.listPanelWidth + m.st.normalMargin); });
    rn.step([&] { m.Form1.setHeight(m.viwe.height() + 700); });
}

void Form_Unload(ui::MainWindow &m) {
    if (m.st.listDirty == 1) {
        const toolkit::MsgAnswer answer = m.svc.desktop.messageBox(
            {.text = "リストに変更がありますPlist.m3uに上書き保存しますか？",
             .title = "確認",
             .icon = toolkit::MsgIcon::None,
             .buttons = toolkit::MsgButtons::OkCancel,
             .defaultButton = 0});
        // Ticks and the tray popup go on while the prompt is open; its exit may have ended the
        // program already.
        if (m.ended)
            return;
        if (answer == toolkit::MsgAnswer::Ok) {
            // The save reports its own failure; the closing goes on either way.
            try {
                playlist::hozon_Click(m);
            } catch (const toolkit::Failure &) {
            }
        }
    }
    saveSettings(m, true);
    removeTrayAndEnd(m);
}

void aaa6_Click(ui::MainWindow &m) {
    saveSettings(m, false);
    removeTrayAndEnd(m);
}

} // namespace shell
