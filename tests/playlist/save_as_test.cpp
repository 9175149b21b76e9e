/*
 * Checks how the name for saving a playlist is chosen: the typed name is cut at its first dot,
 * given the list extension when the filter index is known, and confirmed by a question if that
 * file exists. Answers to dialogs and boxes are queued in the harness before chooseSaveAsName
 * runs, and the recorded dialogs and boxes are compared afterwards. The name and the filter index
 * stay in the window's shared state, where warnOnUnknownSaveFilter reads the index. Choosing a
 * name writes no file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/save_as.h"
#include "playlist_test_util.h"

using namespace playlist_test;

namespace {

// Queues one accepted save dialog. Answers are used up in order, and a dialog that finds none left
// counts as cancelled, which the cancel test relies on.
void answerSave(support::Harness& h, std::string name, int filterIndex = 1) {
    toolkit::FileDialogResult r;
    r.accepted = true;
    r.fileName = std::move(name);
    r.filterIndex = filterIndex;
    h.desktop.saveAnswers.push_back({r, {}});
}

const std::string existsQuestion = "\n\nこのファイルは既に存在します。\n上書きしますか？";
const std::string saveReport = "ファイルの保存に失敗した可能性があります";

} // namespace

TEST(CutAtFirstDot, CutsBeforeTheFirstDot) {
    // The first dot of the whole text decides, folders included: "C:\Lists\v1.2\party.m3u" loses
    // everything from the dot in v1.2 on. A text that begins with a dot becomes empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"party", "party"},
        {"party.txt", "party"},
        {"party.old.m3u", "party"},
        {"C:\\Lists\\v1.2\\party.m3u", "C:\\Lists\\v1"},
        {"/home/u/.config/a.m3u", "/home/u/"},
        {".m3u", ""},
        {"", ""},
        {"曲.m3u", "曲"},
    };
    for (const auto& [text, cut] : cases)
        EXPECT_EQ(playlist::cutAtFirstDot(text), cut) << text;
}

TEST(SaveAsChooser, ForcesTheListExtensionOnTheNameCutAtItsFirstDot) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/l/party", "/l/party.m3u"},
        {"/l/party.txt", "/l/party.m3u"},
        {"/l/party.old.m3u", "/l/party.m3u"},
        {"/l/v1.2/party.m3u", "/l/v1.m3u"},
    };
    for (const auto& [typed, chosen] : cases) {
        SCOPED_TRACE(typed);
        support::Harness h;
        // In the last case the typed file exists, yet no question comes: existence is checked for
        // the name made from it, /l/v1.m3u, which is not there.
        h.files.files["/l/v1.2/party.m3u"] = "/m/x\r\n";
        answerSave(h, typed);
        EXPECT_EQ(playlist::chooseSaveAsName(h.m()), chosen);
        EXPECT_EQ(h.m().shared.lastDialogFileName, chosen);
        EXPECT_EQ(h.m().shared.lastSaveFilterIndex, 1);
        EXPECT_TRUE(h.desktop.boxes.empty());
        EXPECT_EQ(h.files.writes, 0);
        ASSERT_EQ(h.desktop.saveDialogs.size(), 1u);
        const auto& d = h.desktop.saveDialogs[0];
        EXPECT_EQ(d.title, "ここも自由に変えられます");
        ASSERT_EQ(d.filters.size(), 1u);
        EXPECT_EQ(d.filters[0].description, "ﾌﾟﾚｲﾘｽﾄ (*.m3u)");
        EXPECT_EQ(d.filters[0].pattern, "*.m3u");
        EXPECT_EQ(d.filterIndex, 1);
        EXPECT_TRUE(d.overwritePrompt);
        EXPECT_FALSE(d.fileMustExist);
        EXPECT_EQ(d.initialName, "");
    }
}

TEST(SaveAsChooser, AnExistingFileIsOnlyTakenAfterYes) {
    support::Harness h;
    h.files.files["/l/party.m3u"] = "/m/x\r\n";
    // The typed /l/party.txt does not exist, but it turns into /l/party.m3u, which does, so the
    // question is asked.
    answerSave(h, "/l/party.txt");
    answerSave(h, "/l/party.m3u");
    // This answer must stay unused: No brings the dialog back, Yes accepts the second name, and
    // two dialogs are recorded.
    answerSave(h, "/l/other");
    h.desktop.boxAnswers = {{toolkit::MsgAnswer::No, {}}, {toolkit::MsgAnswer::Yes, {}}};
    EXPECT_EQ(playlist::chooseSaveAsName(h.m()), "/l/party.m3u");
    EXPECT_EQ(h.desktop.saveDialogs.size(), 2u);
    ASSERT_EQ(h.desktop.boxes.size(), 2u);
    for (const auto& box : h.desktop.boxes) {
        EXPECT_EQ(box.text, "/l/party.m3u" + existsQuestion);
        EXPECT_EQ(box.title, "");
        EXPECT_EQ(box.icon, toolkit::MsgIcon::Question);
        EXPECT_EQ(box.buttons, toolkit::MsgButtons::YesNo);
    }
    // Yes only settles the name; the existing content is still untouched when the function
    // returns.
    EXPECT_EQ(h.files.files["/l/party.m3u"], "/m/x\r\n");
    EXPECT_EQ(h.files.writes, 0);
}

TEST(SaveAsChooser, CancelReturnsNothingAndKeepsTheLastName) {
    support::Harness h;
    h.m().shared.lastDialogFileName = "";
    EXPECT_EQ(playlist::chooseSaveAsName(h.m()), "");
    EXPECT_EQ(h.m().shared.lastDialogFileName, "");
    EXPECT_EQ(h.m().shared.lastSaveFilterIndex, 0);

    // No to the question shows the dialog again; cancelling it ends with the empty result and
    // the name of the dialog before.
    h.files.files["/l/party.m3u"] = "";
    answerSave(h, "/l/party");
    h.desktop.boxAnswers = {{toolkit::MsgAnswer::No, {}}};
    EXPECT_EQ(playlist::chooseSaveAsName(h.m()), "");
    EXPECT_EQ(h.m().shared.lastDialogFileName, "/l/party.m3u");
    // One dialog comes from the first call, one is the accepted dialog answered with No, and one
    // is the dialog shown again and cancelled.
    EXPECT_EQ(h.desktop.saveDialogs.size(), 3u);
}

TEST(SaveAsChooser, AFilterIndexOutsideOneToThreeAddsNoExtensionAndIsReported) {
    for (int index : {0, 4}) {
        SCOPED_TRACE(index);
        support::Harness h;
        answerSave(h, "/l/party.txt", index);
        EXPECT_EQ(playlist::chooseSaveAsName(h.m()), "/l/party");
        EXPECT_EQ(h.m().shared.lastSaveFilterIndex, 0);
        EXPECT_EQ(h.desktop.boxTexts(), (Strings{saveReport}));
        EXPECT_EQ(h.desktop.boxes[0].icon, toolkit::MsgIcon::Error);
        EXPECT_EQ(h.desktop.boxes[0].title, "");
    }
}

TEST(UnknownSaveFilterWarning, WritesNothingAndReportsOnlyWithoutAFilterIndex) {
    for (int index : {0, 1, 2, 3, 4, -1}) {
        SCOPED_TRACE(index);
        support::Harness h;
        h.files.files["/l/a.m3u"] = "keep\r\n";
        h.m().shared.lastSaveFilterIndex = index;
        playlist::warnOnUnknownSaveFilter(h.m());
        EXPECT_EQ(h.files.files["/l/a.m3u"], "keep\r\n");
        EXPECT_EQ(h.files.writes, 0);
        // Indexes 1 to 3 count as known although the dialog offers a single filter; 0, 4 and -1
        // are reported.
        const bool reported = index < 1 || index > 3;
        EXPECT_EQ(h.desktop.boxTexts(), reported ? Strings{saveReport} : Strings{});
    }
}

TEST(SaveAsChooser, NoCommandCallsIt) {
    support::Harness h;
    h.start(std::nullopt, "/m/a.mp3\r\n");
    // Clicks each item under the top menus, except the one that ends the program. A top menu
    // without items is a command in itself and is clicked directly.
    for (toolkit::MenuItem* top : h.m().mainForm.menus) {
        for (toolkit::MenuItem* item : top->items) {
            if (item == &h.m().trayExitItem)
                continue; // ends the program
            item->click();
        }
        if (top->items.empty())
            top->click();
    }
    EXPECT_TRUE(h.desktop.saveDialogs.empty());
}
