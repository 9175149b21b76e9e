#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "player/media_player.h"
#include "toolkit/form.h"
#include "toolkit/list_box.h"
#include "toolkit/menu_item.h"
#include "toolkit/services.h"
#include "toolkit/timer.h"
#include "window/advance_queue.h"
#include "window/player_layout.h"
#include "window/playlist.h"
#include "window/state_record.h"
#include "window/track_start_state.h"

namespace window {

// The services the handlers call besides the controls.
struct Services {
    toolkit::Desktop& desktop;
    toolkit::FileSystem& files;
    toolkit::RandomSource& random;
    toolkit::Clock& clock;
};

// Window handles of the program's own windows and picture boxes.
enum WindowId : std::int32_t { MainWindowId = 1, TrayHostId = 2, AboutBoxId = 3 };

// The about box: a small fixed dialog, loaded afresh for each About command.
struct AboutBox {
    toolkit::Form form{"aboutBox", AboutBoxId};
    toolkit::PictureBox icon{"icon", 0};
    toolkit::Label title{"title", "Pelumo"};
    toolkit::Label version{"version", "Ver 1.20"};
    toolkit::Label rights{"rights", ""};
    toolkit::Label credit{"credit", ""};
    toolkit::CommandButton closeButton{"closeButton", "閉じる"};
    std::int32_t windowHandle = 0; // remembered at load for the z-order calls
};

// The main window's record: every control and menu item, the state record, the shared values
// and the services. One per process, passed to every handler. The record holds no behaviour:
// ui::buildMainWindow gives it its design-time state and binds each event to its handler, and
// nothing runs until mainForm.load().
class MainWindow {
public:
    MainWindow(Services services, player::MediaPlayer& player);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    Services services;

    toolkit::Form mainForm{"mainForm", MainWindowId};
    player::MediaPlayer& player;
    toolkit::CommandButton clearButton{"clearButton", "all clear"};
    // The visible list of display titles, and the hidden list of paths parallel to it; the
    // playlist below is the only code that adds, removes or clears their rows.
    toolkit::ListBox titleList{"titleList"};
    toolkit::ListBox pathList{"pathList"};
    Playlist playlist{titleList, pathList};
    // Hidden; holds the mirrored disc and receives the tray's clicks.
    toolkit::PictureBox trayHost{"trayHost", TrayHostId};
    toolkit::Timer pollTimer{"pollTimer", 5, true};
    toolkit::Timer blinkTimer{"blinkTimer", 300, true};

    // Menu bar.
    toolkit::MenuItem fileMenu{"fileMenu", "ﾌｧｲﾙ(&O)"};
    toolkit::MenuItem addListItem{"addListItem", "リストの追加　　　　　", "Ctrl+H"};
    toolkit::MenuItem openListItem{"openListItem", "新しくリストを開く　　　　", "Ctrl+O"};
    toolkit::MenuItem saveListItem{"saveListItem", "リストの上書き保存", "Ctrl+S"};
    toolkit::MenuItem settingsMenu{"settingsMenu", "設定(&H)"};
    toolkit::MenuItem controlBarItem{"controlBarItem", "ｺﾝﾄﾛｰﾙﾊﾞｰ       ", "Ctrl+C", true};
    toolkit::MenuItem listPanelItem{"listPanelItem", "ﾘｽﾄﾎﾞｯｸｽ         ", "Ctrl+L", true};
    toolkit::MenuItem alwaysOnTopItem{"alwaysOnTopItem", "最前面表示", "Ctrl+T", false};
    toolkit::MenuItem randomPlayItem{"randomPlayItem", "ランダム再生", "Ctrl+N", true};
    toolkit::MenuItem autoResizeItem{"autoResizeItem", "再生時自動ﾘｻｲｽﾞ", "Ctrl+R", true};
    toolkit::MenuItem fullScreenItem{"fullScreenItem", "ﾌﾙｽｸﾘｰﾝ切替(Esc)"};
    toolkit::MenuItem nextItem{"nextItem", "次へ(&Z)"};
    toolkit::MenuItem aboutItem{"aboutItem", "About(&A)"};
    // The tray popup, hidden from the menu bar at start-up.
    toolkit::MenuItem trayMenu{"trayMenu", "trayMenu"};
    toolkit::MenuItem trayAddListItem{"trayAddListItem", "リストの追加"};
    toolkit::MenuItem trayOpenListItem{"trayOpenListItem", "新しくリストを開く"};
    toolkit::MenuItem traySaveListItem{"traySaveListItem", "リストの上書き保存"};
    toolkit::MenuItem traySeparator1{"traySeparator1", "-"};
    toolkit::MenuItem trayNextItem{"trayNextItem", "次へ"};
    toolkit::MenuItem trayShowHideItem{"trayShowHideItem", "表示&&非表示"};
    toolkit::MenuItem traySeparator2{"traySeparator2", "-"};
    toolkit::MenuItem trayAboutItem{"trayAboutItem", "About"};
    toolkit::MenuItem trayExitItem{"trayExitItem", "終了"};

    StateRecord state;
    SharedValues shared;
    // The owners of the record's rules besides the playlist: the advance requests, and the
    // layout rules that place the player.
    AdvanceQueue advanceQueue;
    PlayerLayout layout;
    // The track start's failure bookkeeping (open failure boxes, the advance that takes over).
    TrackStartState trackStart;

    // The folder that holds set.ini and Plist.m3u, with no trailing separator; decided once
    // before the window loads.
    std::string programFolder;
    // The user's state folder of the program, which keeps the volume between runs, with no
    // trailing separator; empty where there is none (nothing is then kept).
    std::string stateFolder;

    // The about box while it is loaded.
    std::unique_ptr<AboutBox> aboutBox;
    // Lets the binding show an about box it has just loaded.
    std::function<void(AboutBox&)> onAboutBoxLoaded;
    // Tells the desktop's media controls, which show it, that random play was switched.
    std::function<void()> onRandomPlayChanged;

    // Set when the program has ended: no handler runs after it.
    bool ended = false;
    void endProgram();

    std::string settingsPath() const { return programFolder + "/set.ini"; }
    std::string defaultListPath() const { return programFolder + "/Plist.m3u"; }
    std::string volumePath() const { return stateFolder + "/volume"; }
};

} // namespace window
