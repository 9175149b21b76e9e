// The menus as the user sees them on screen: the main window bound as the program binds it, after
// start-up has applied stored options.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <vector>

#include "app/bound_main_window.h"
#include "toolkit/qt/qt_test_util.h"

namespace {

struct Shown {
    Shown(QString text, QString shortcut = {}, bool checked = false)
        : text(std::move(text)), shortcut(std::move(shortcut)), checked(checked) {}
    QString text;
    QString shortcut;
    bool checked;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.text.toStdString() << " [" << s.shortcut.toStdString() << "]"
        << (s.checked ? " checked" : "");
}

// The visible entries of a menu; a separator shows as "-".
std::vector<Shown> shown(const QList<QAction*>& actions) {
    std::vector<Shown> out;
    for (const QAction* a : actions) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator())
            out.push_back({QStringLiteral("-"), {}, false});
        else
            out.push_back(
                {a->text(), a->shortcut().toString(QKeySequence::PortableText), a->isChecked()});
    }
    return out;
}

QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(MenuBar, ShowsTheCaptionsShortcutsAndTheStoredOptionsCheckMarks) {
    support::BoundMainWindow w;
    // Stored: the control bar hidden and random play off.
    w.files.files["/set.ini"] = "0\r\n0\r\n1\r\n0\r\n0\r\n1\r\n";
    w.files.files["/Plist.m3u"] = "";
    w.m.mainForm.load();
    qttest::settle();
    QMenuBar* bar = w.binding.form().window()->menuBar();

    // The tray popup is the program's own and hides from the bar at start-up.
    EXPECT_EQ(shown(bar->actions()), (std::vector<Shown>{{u("ﾌｧｲﾙ(&O)")},
                                                         {u("設定(&H)")},
                                                         {u("ﾌﾙｽｸﾘｰﾝ切替(Esc)")},
                                                         {u("次へ(&Z)")},
                                                         {u("About(&A)")}}));
    // The captions keep their ideographic and ASCII trailing blanks.
    EXPECT_EQ(shown(w.binding.form().menu(w.m.fileMenu)->actions()),
              (std::vector<Shown>{{u("リストの追加　　　　　"), u("Ctrl+H")},
                                  {u("新しくリストを開く　　　　"), u("Ctrl+O")},
                                  {u("リストの上書き保存"), u("Ctrl+S")}}));
    EXPECT_EQ(shown(w.binding.form().menu(w.m.settingsMenu)->actions()),
              (std::vector<Shown>{{u("ｺﾝﾄﾛｰﾙﾊﾞｰ       "), u("Ctrl+C"), false},
                                  {u("ﾘｽﾄﾎﾞｯｸｽ         "), u("Ctrl+L"), true},
                                  {u("最前面表示"), u("Ctrl+T"), false},
                                  {u("ランダム再生"), u("Ctrl+N"), false},
                                  {u("再生時自動ﾘｻｲｽﾞ"), u("Ctrl+R"), true}}));
    EXPECT_EQ(shown(w.binding.form().menu(w.m.trayMenu)->actions()),
              (std::vector<Shown>{{u("リストの追加")},
                                  {u("新しくリストを開く")},
                                  {u("リストの上書き保存")},
                                  {u("-")},
                                  {u("次へ")},
                                  {u("表示&&非表示")},
                                  {u("-")},
                                  {u("About")},
                                  {u("終了")}}));
}

} // namespace
