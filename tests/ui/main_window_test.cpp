#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

struct ItemRow {
    std::string name, parent, caption, shortcut;
    bool checked;
};

std::vector<ItemRow> menuTree(window::MainWindow& m) {
    std::vector<ItemRow> rows;
    for (toolkit::MenuItem* top : m.mainForm.menus) {
        rows.push_back({top->name(), "", top->caption(), top->shortcut(), top->checked()});
        for (toolkit::MenuItem* it : top->items)
            rows.push_back({it->name(), top->name(), it->caption(), it->shortcut(), it->checked()});
    }
    return rows;
}

} // namespace

TEST(MainWindow, MenuTreeHasTheDesignTimeCaptionsShortcutsAndCheckMarks) {
    support::Harness h;
    const std::vector<ItemRow> expected = {
        {"fileMenu", "", "ﾌｧｲﾙ(&O)", "", false},
        {"addListItem", "fileMenu", "リストの追加\u3000\u3000\u3000\u3000\u3000", "Ctrl+H", false},
        {"openListItem", "fileMenu", "新しくリストを開く\u3000\u3000\u3000\u3000", "Ctrl+O", false},
        {"saveListItem", "fileMenu", "リストの上書き保存", "Ctrl+S", false},
        {"settingsMenu", "", "設定(&H)", "", false},
        {"controlBarItem", "settingsMenu", "ｺﾝﾄﾛｰﾙﾊﾞｰ       ", "Ctrl+C", true},
        {"listPanelItem", "settingsMenu", "ﾘｽﾄﾎﾞｯｸｽ         ", "Ctrl+L", true},
        {"alwaysOnTopItem", "settingsMenu", "最前面表示", "Ctrl+T", false},
        {"randomPlayItem", "settingsMenu", "ランダム再生", "Ctrl+N", true},
        {"autoResizeItem", "settingsMenu", "再生時自動ﾘｻｲｽﾞ", "Ctrl+R", true},
        {"fullScreenItem", "", "ﾌﾙｽｸﾘｰﾝ切替(Esc)", "", false},
        {"nextItem", "", "次へ(&Z)", "", false},
        {"aboutItem", "", "About(&A)", "", false},
        {"trayMenu", "", "trayMenu", "", false},
        {"trayAddListItem", "trayMenu", "リストの追加", "", false},
        {"trayOpenListItem", "trayMenu", "新しくリストを開く", "", false},
        {"traySaveListItem", "trayMenu", "リストの上書き保存", "", false},
        {"traySeparator1", "trayMenu", "-", "", false},
        {"trayNextItem", "trayMenu", "次へ", "", false},
        {"trayShowHideItem", "trayMenu", "表示&&非表示", "", false},
        {"traySeparator2", "trayMenu", "-", "", false},
        {"trayAboutItem", "trayMenu", "About", "", false},
        {"trayExitItem", "trayMenu", "終了", "", false},
    };
    const auto got = menuTree(h.m());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].parent, expected[i].parent);
        EXPECT_EQ(got[i].caption, expected[i].caption);
        EXPECT_EQ(got[i].shortcut, expected[i].shortcut);
        EXPECT_EQ(got[i].checked, expected[i].checked);
    }
    // The trailing blanks are part of the captions: seven ASCII spaces after the control-bar
    // caption, nine after the list caption.
    const std::string& cot = h.m().controlBarItem.caption();
    EXPECT_EQ(cot.substr(cot.size() - 7), std::string(7, ' '));
    EXPECT_NE(cot[cot.size() - 8], ' ');
    const std::string& lis = h.m().listPanelItem.caption();
    EXPECT_EQ(lis.substr(lis.size() - 9), std::string(9, ' '));
    EXPECT_NE(lis[lis.size() - 10], ' ');
}

TEST(MainWindow, ControlsHaveTheirDesignTimePlacesAndStates) {
    support::Harness h;
    auto& m = h.m();
    EXPECT_EQ(m.mainForm.caption(), "Pelumo");
    EXPECT_TRUE(m.mainForm.keyPreview);
    EXPECT_EQ(h.player.width(), 5430);
    EXPECT_EQ(h.player.height(), 4095);
    EXPECT_EQ(m.clearButton.caption(), "all clear");
    EXPECT_EQ(m.clearButton.left(), 5460);
    EXPECT_EQ(m.titleList.left(), 5490);
    EXPECT_TRUE(m.titleList.visible());
    EXPECT_FALSE(m.pathList.visible());
    EXPECT_FALSE(m.trayHost.visible());
    EXPECT_EQ(m.pollTimer.interval(), 5);
    EXPECT_TRUE(m.pollTimer.enabled());
    EXPECT_EQ(m.blinkTimer.interval(), 300);
    EXPECT_TRUE(m.blinkTimer.enabled());
    for (toolkit::MenuItem* top : m.mainForm.menus) {
        EXPECT_TRUE(top->enabled()) << top->name();
        for (toolkit::MenuItem* it : top->items)
            EXPECT_TRUE(it->enabled()) << it->name();
    }
}

TEST(MainWindow, NoHandlerRunsAfterTheProgramEnded) {
    support::Harness h;
    h.files.files["/m/a.mp3"] = "";
    h.m().playlist.append("/m/a.mp3", "a.mp3");
    h.m().endProgram();
    EXPECT_TRUE(h.desktop.ended);
    EXPECT_FALSE(h.m().pollTimer.enabled());
    h.m().nextItem.click();
    h.m().titleList.setListIndex(0);
    h.m().clearButton.click();
    EXPECT_EQ(h.m().advanceQueue.requests(), 0);
    EXPECT_EQ(h.player.opens(), 0);
    EXPECT_EQ(h.m().titleList.listCount(), 1);
}
