#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "playback/track_start.h"
#include "player/media_player.h"
#include "shell/player_state.h"
#include "toolkit/form.h"
#include "toolkit/list_box.h"
#include "toolkit/menu_item.h"
#include "toolkit/services.h"
#include "toolkit/timer.h"

namespace ui {

// The services the handlers call besides the controls.
struct Services {
    toolkit::Desktop& desktop;
    toolkit::FileSystem& files;
    toolkit::RandomSource& random;
    toolkit::Clock& clock;
};

// Window handles of the program's own windows and picture boxes.
enum Handle : std::int32_t { Form1Handle = 1, PicResultHandle = 2, AboutHandle = 3 };

// The about box `frmAbout`: a small fixed dialog, loaded afresh for each About command.
struct AboutBox {
    AboutBox();
    toolkit::Form frmAbout{"frmAbout", AboutHandle};
    toolkit::PictureBox picIcon{"picIcon", 0};
    toolkit::Label lblTitle{"lblTitle", "Pelumo"};
    toolkit::Label lblVersion{"lblVersion", "Ver 1.20"};
    toolkit::Label lblDescription{"lblDescription", ""};
    toolkit::Label Label1{"Label1", ""};
    toolkit::CommandButton cmdOK{"cmdOK", "閉じる"};
    std::int32_t handle = 0; // remembered at load for the z-order calls
};

// The main window `Form1`: every control and menu item with its design-time state, the state
// record, the process-wide values and the services. One per process, passed to every handler.
// Construction sets the design-time state and binds the events to their handlers (the table is
// in main_window.cpp); nothing runs until Form1.load().
class MainWindow {
public:
    MainWindow(Services services, player::MediaPlayer& player);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    Services svc;

    toolkit::Form Form1{"Form1", Form1Handle};
    player::MediaPlayer& viwe;
    toolkit::CommandButton en{"en", "all clear"};
    toolkit::ListBox List1{"List1"};
    toolkit::ListBox List2{"List2"};
    toolkit::PictureBox picResult{"picResult", PicResultHandle};
    toolkit::Timer Timer1{"Timer1", 5, true};
    toolkit::Timer Timer2{"Timer2", 300, true};

    // Menu bar.
    toolkit::MenuItem file{"file", "ﾌｧｲﾙ(&O)"};
    toolkit::MenuItem hia{"hia", "リストの追加　　　　　", "Ctrl+H"};
    toolkit::MenuItem open{"open", "新しくリストを開く　　　　", "Ctrl+O"};
    toolkit::MenuItem hozon{"hozon", "リストの上書き保存", "Ctrl+S"};
    toolkit::MenuItem hyou{"hyou", "設定(&H)"};
    toolkit::MenuItem cot{"cot", "ｺﾝﾄﾛｰﾙﾊﾞｰ       ", "Ctrl+C", true};
    toolkit::MenuItem lis{"lis", "ﾘｽﾄﾎﾞｯｸｽ         ", "Ctrl+L", true};
    toolkit::MenuItem zenmen{"zenmen", "最前面表示", "Ctrl+T", false};
    toolkit::MenuItem rand{"rand", "ランダム再生", "Ctrl+N", true};
    toolkit::MenuItem resi{"resi", "再生時自動ﾘｻｲｽﾞ", "Ctrl+R", true};
    toolkit::MenuItem full{"full", "ﾌﾙｽｸﾘｰﾝ切替(Esc)"};
    toolkit::MenuItem nextf{"nextf", "次へ(&Z)"};
    toolkit::MenuItem about{"about", "About(&A)"};
    // The tray popup, hidden from the menu bar at start-up.
    toolkit::MenuItem aaa{"aaa", "aaa"};
    toolkit::MenuItem aaa0{"aaa0", "リストの追加"};
    toolkit::MenuItem aaa3{"aaa3", "新しくリストを開く"};
    toolkit::MenuItem aaa4{"aaa4", "リストの上書き保存"};
    toolkit::MenuItem sena{"sena", "-"};
    toolkit::MenuItem aaa1{"aaa1", "次へ"};
    toolkit::MenuItem aaa5{"aaa5", "表示&&非表示"};
    toolkit::MenuItem sen{"sen", "-"};
    toolkit::MenuItem aaa2{"aaa2", "About"};
    toolkit::MenuItem aaa6{"aaa6", "終了"};

    shell::PlayerState st;
    shell::ProcessValues pv;
    // The track start's failure bookkeeping (open failure boxes, the advance that takes over).
    playback::TrackStartState trackStart;

    // The folder that holds set.ini and Plist.m3u, with no trailing separator; decided once
    // before the window loads.
    std::string programFolder;

    // The about box while it is loaded.
    std::unique_ptr<AboutBox> frmAbout;
    // Lets the binding show an about box it has just loaded.
    std::function<void(AboutBox&)> aboutLoaded;

    // Set when the program has ended: no handler runs after it.
    bool ended = false;
    void endProgram();

    std::string settingsPath() const { return programFolder + "/set.ini"; }
    std::string defaultListPath() const { return programFolder + "/Plist.m3u"; }

private:
    void bindEvents();
};

} // namespace ui
