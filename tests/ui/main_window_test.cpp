#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

struct ItemRow {
    std::string name, parent, caption, shortcut;
    bool checked;
};

std::vector<ItemRow> menuTree(ui::MainWindow& m) {
    std::vector<ItemRow> rows;
    for (toolkit::MenuItem* top : m.Form1.menus) {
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
        {"file", "", "ﾌｧｲﾙ(&O)", "", false},
        {"hia", "file", "リストの追加\u3000\u3000\u3000\u3000\u3000", "Ctrl+H", false},
        {"open", "file", "新しくリストを開く\u3000\u3000\u3000\u3000", "Ctrl+O", false},
        {"hozon", "file", "リストの上書き保存", "Ctrl+S", false},
        {"hyou", "", "設定(&H)", "", false},
        {"cot", "hyou", "ｺﾝﾄﾛｰﾙﾊﾞｰ       ", "Ctrl+C", true},
        {"lis", "hyou", "ﾘｽﾄﾎﾞｯｸｽ         ", "Ctrl+L", true},
        {"zenmen", "hyou", "最前面表示", "Ctrl+T", false},
        {"rand", "hyou", "ランダム再生", "Ctrl+N", true},
        {"resi", "hyou", "再生時自動ﾘｻｲｽﾞ", "Ctrl+R", true},
        {"full", "", "ﾌﾙｽｸﾘｰﾝ切替(Esc)", "", false},
        {"nextf", "", "次へ(&Z)", "", false},
        {"about", "", "About(&A)", "", false},
        {"aaa", "", "aaa", "", false},
        {"aaa0", "aaa", "リストの追加", "", false},
        {"aaa3", "aaa", "新しくリストを開く", "", false},
        {"aaa4", "aaa", "リストの上書き保存", "", false},
        {"sena", "aaa", "-", "", false},
        {"aaa1", "aaa", "次へ", "", false},
        {"aaa5", "aaa", "表示&&非表示", "", false},
        {"sen", "aaa", "-", "", false},
        {"aaa2", "aaa", "About", "", false},
        {"aaa6", "aaa", "終了", "", false},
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
    const std::string& cot = h.m().cot.caption();
    EXPECT_EQ(cot.substr(cot.size() - 7), std::string(7, ' '));
    EXPECT_NE(cot[cot.size() - 8], ' ');
    const std::string& lis = h.m().lis.caption();
    EXPECT_EQ(lis.substr(lis.size() - 9), std::string(9, ' '));
    EXPECT_NE(lis[lis.size() - 10], ' ');
}

TEST(MainWindow, ControlsHaveTheirDesignTimePlacesAndStates) {
    support::Harness h;
    auto& m = h.m();
    EXPECT_EQ(m.Form1.caption(), "Pelumo");
    EXPECT_TRUE(m.Form1.keyPreview);
    EXPECT_EQ(h.player.width(), 5430);
    EXPECT_EQ(h.player.height(), 4095);
    EXPECT_EQ(m.en.caption(), "all clear");
    EXPECT_EQ(m.en.left(), 5460);
    EXPECT_EQ(m.List1.left(), 5490);
    EXPECT_TRUE(m.List1.visible());
    EXPECT_FALSE(m.List2.visible());
    EXPECT_FALSE(m.picResult.visible());
    EXPECT_EQ(m.Timer1.interval(), 5);
    EXPECT_TRUE(m.Timer1.enabled());
    EXPECT_EQ(m.Timer2.interval(), 300);
    EXPECT_TRUE(m.Timer2.enabled());
    for (toolkit::MenuItem* top : m.Form1.menus) {
        EXPECT_TRUE(top->enabled()) << top->name();
        for (toolkit::MenuItem* it : top->items) EXPECT_TRUE(it->enabled()) << it->name();
    }
}

TEST(MainWindow, NoHandlerRunsAfterTheProgramEnded) {
    support::Harness h;
    int clicks = 0;
    h.m().List1.addItem("a");
    h.m().List2.addItem("a");
    h.m().endProgram();
    EXPECT_TRUE(h.desktop.ended);
    EXPECT_FALSE(h.m().Timer1.enabled());
    h.m().List1.onClick = [&] { ++clicks; };
    h.m().nextf.click();
    EXPECT_EQ(h.m().st.requestIndex, 0);
}
