/*
 * Runs the commands that read and write m3u playlists against simulated files and dialogs. A
 * chosen file is read line by line into rows of path and title, and the title holder in the
 * window's state passes from line to line and from file to file. Adding keeps the rows already
 * there, opening clears them first, and the default list is loaded from /app/Plist.m3u, the same
 * file that saving overwrites. The changed flag ties these together: it follows what was appended,
 * saved or removed, and when set it brings up the offer to save at closing.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "playlist/list_files.h"
#include "playlist_test_util.h"
#include "toolkit/failure.h"

using namespace playlist_test;

namespace {

struct Item {
    std::string path, title;
    bool operator==(const Item&) const = default;
};
// Printed through PrintToString, the strings appear quoted and escaped, so an empty title or a tab
// can be told apart in a failure message.
std::ostream& operator<<(std::ostream& os, const Item& i) {
    return os << "{" << testing::PrintToString(i.path) << ", " << testing::PrintToString(i.title)
              << "}";
}

std::vector<Item> items(support::Harness& h) {
    std::vector<Item> out;
    EXPECT_EQ(h.m().titleList.listCount(), h.m().pathList.listCount());
    for (int i = 0; i < h.m().pathList.listCount(); ++i)
        out.push_back({h.m().pathList.item(i), h.m().titleList.item(i)});
    return out;
}

// A file that hands out its lines and then fails, as a file that vanishes while it is read.
class FailingReader : public toolkit::LineReader {
public:
    explicit FailingReader(std::deque<std::string> lines) : lines_(std::move(lines)) {}
    // Never reports the end, so the caller asks for one line more than there is and meets the
    // failure. Returning true for an empty queue would turn it into an ordinary end of file.
    bool atEnd() override { return false; }
    std::string readLine() override {
        if (lines_.empty())
            throw toolkit::Failure("read error");
        std::string l = std::move(lines_.front());
        lines_.pop_front();
        return l;
    }

private:
    std::deque<std::string> lines_;
};

} // namespace

// A title is what follows the last slash, backslash or colon: #EXTINF:12,Artist - Song gives
// 12,Artist - Song. A line without any of them takes the title before it, so two.mp3 after
// C:\a\one.mp3 is titled one.mp3, and on a first line the title is empty. Spaces are kept, and
// only wholly empty lines are dropped.
TEST(ListReader, LinesBecomeItemsTitledByTheLastSeparatorSeen) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<Item> items;
    };
    // In Shift_JIS the second byte of 表, ソ and 能 is 0x5C, the backslash, so a search for
    // separators has to run on decoded text or it would cut these names in two. The row of mixed
    // line ends holds seven lines, five of them empty.
    const std::vector<Case> cases = {
        {"separator-less line takes the title before",
         "C:\\a\\one.mp3\r\n\r\ntwo.mp3\r\nD:\\three.wav",
         {{"C:\\a\\one.mp3", "one.mp3"}, {"two.mp3", "one.mp3"}, {"D:\\three.wav", "three.wav"}}},
        {"first line of the run without a separator",
         "two.mp3\r\n/m/x.mp3\r\n",
         {{"two.mp3", ""}, {"/m/x.mp3", "x.mp3"}}},
        {"number-sign lines are items",
         "#EXTM3U\r\n#EXTINF:12,Artist - Song\r\n/m/song.mp3\r\n",
         {{"#EXTM3U", ""},
          {"#EXTINF:12,Artist - Song", "12,Artist - Song"},
          {"/m/song.mp3", "song.mp3"}}},
        {"blank-only lines are items, untrimmed",
         "  \r\n\t\r\n /m/a b.mp3 \r\n",
         {{"  ", ""}, {"\t", ""}, {" /m/a b.mp3 ", "a b.mp3 "}}},
        {"CR LF, CR and LF each end a line",
         "/m/1\r\n/m/2\r/m/3\n/m/4",
         {{"/m/1", "1"}, {"/m/2", "2"}, {"/m/3", "3"}, {"/m/4", "4"}}},
        {"mixed ends and empty lines between them",
         "\n/m/1\n\r\n\r/m/2\r\r\n\n",
         {{"/m/1", "1"}, {"/m/2", "2"}}},
        {"a byte-order mark is skipped", "\xEF\xBB\xBF/m/a.mp3\r\n", {{"/m/a.mp3", "a.mp3"}}},
        {"a mark later in the file is text",
         "/m/a\r\n\xEF\xBB\xBF/m/b\r\n",
         {{"/m/a", "a"}, {"\xEF\xBB\xBF/m/b", "b"}}},
        {"decoded Japanese names keep their characters",
         "C:\\表示\\ソナタ.mp3\r\n能.mp3\r\nD:\\ﾌﾟﾚｲ\\ﾃｽﾄ.wav\r\n",
         {{"C:\\表示\\ソナタ.mp3", "ソナタ.mp3"},
          {"能.mp3", "ソナタ.mp3"},
          {"D:\\ﾌﾟﾚｲ\\ﾃｽﾄ.wav", "ﾃｽﾄ.wav"}}},
        {"duplicates stay", "/m/a\r\n/m/a\r\n", {{"/m/a", "a"}, {"/m/a", "a"}}},
        {"empty file", "", {}},
        {"only empty lines", "\r\n\r\n\r\r\n\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case starts with an empty title holder, which the empty titles of
        // first lines rely on.
        support::Harness h;
        h.rows({{"/old/keep.mp3", "keep.mp3"}});
        h.files.files["/l/x.m3u"] = c.content;
        choose(h, "/l/x.m3u");
        h.m().addListItem.click();
        std::vector<Item> expected = {{"/old/keep.mp3", "keep.mp3"}};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(items(h), expected);
        EXPECT_EQ(h.m().titleList.listIndex(), -1);
    }
}

// Three reads share one holder. The start sets it to a.mp3; b.mp3 and c.mp3 have no separator, so
// they take that title and leave the holder as it was. Opening the third list clears the rows but
// not the holder.
TEST(ListReader, TheTitleHolderCarriesOverFromOneListFileToTheNext) {
    support::Harness h;
    h.start(std::nullopt, "C:\\first\\a.mp3\r\n");
    h.files.files["/l/second.m3u"] = "b.mp3\r\n";
    h.files.files["/l/third.m3u"] = "c.mp3\r\n";
    choose(h, "/l/second.m3u");
    h.m().addListItem.click();
    choose(h, "/l/third.m3u");
    h.m().openListItem.click();
    EXPECT_EQ(items(h), (std::vector<Item>{{"c.mp3", "a.mp3"}}));
    EXPECT_EQ(h.m().state.carriedTitle, "a.mp3");
}

TEST(ListReader, AFileThatFailsWhileReadKeepsTheItemsReadBefore) {
    support::Harness h;
    FailingReader file({"/m/a.mp3", "", "/m/b.mp3"});
    // The failure passes through readList to its caller, and the rows appended before it are not
    // rolled back. The empty line counts as a successful read and gives no row.
    EXPECT_THROW(playlist::readList(h.m(), file, playlist::ListReadMode::Add), toolkit::Failure);
    EXPECT_EQ(items(h), (std::vector<Item>{{"/m/a.mp3", "a.mp3"}, {"/m/b.mp3", "b.mp3"}}));
}

TEST(ListReader, ACommandWhoseFileFailsWhileReadKeepsTheItemsAndEndsQuietly) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        support::Harness h;
        h.rows({{"/old/keep.mp3", "keep.mp3"}});
        h.files.files["/l/x.m3u"] = "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n";
        h.files.readFailsAfter["/l/x.m3u"] = 2;
        choose(h, "/l/x.m3u");
        (open ? h.m().openListItem : h.m().addListItem).click();
        std::vector<Item> expected = {{"/m/a.mp3", "a.mp3"}, {"/m/b.mp3", "b.mp3"}};
        // Opening had cleared the playlist before it read the first line, so the old row is gone
        // even though the read failed.
        if (!open)
            expected.insert(expected.begin(), {"/old/keep.mp3", "keep.mp3"});
        EXPECT_EQ(items(h), expected);
        EXPECT_EQ(h.m().shared.lastDialogFileName, "");
        EXPECT_TRUE(h.desktop.boxes.empty());
    }
}

// Each way of reading treats the flag differently, and only once an item has been appended: add
// sets it to 1, open sets it to 0, and the default list leaves it alone. A list of empty lines
// therefore changes nothing in it, although open has by then removed the old row.
TEST(ListCommands, DirtyFlagFollowsTheVariantOnlyWhenAnItemIsAppended) {
    struct Case {
        const char* name;
        std::function<void(support::Harness&)> run;
        std::string content;
        int dirtyBefore, dirtyAfter;
        int countAfter; // one row is in the playlist before
    };
    auto add = [](support::Harness& h) {
        choose(h, "/l/x.m3u");
        h.m().addListItem.click();
    };
    auto open = [](support::Harness& h) {
        choose(h, "/l/x.m3u");
        h.m().openListItem.click();
    };
    // The default list has a fixed path and no dialog, so the content is copied there. Its items
    // are added to the row already present, which gives a count of 2.
    auto load = [](support::Harness& h) {
        h.files.files["/app/Plist.m3u"] = h.files.files["/l/x.m3u"];
        playlist::loadDefaultList(h.m());
    };
    const std::vector<Case> cases = {
        {"add with items", add, "/m/a\r\n", 0, 1, 2},
        {"add without items", add, "\r\n\r\n", 0, 0, 1},
        {"open with items", open, "/m/a\r\n/m/b", 1, 0, 2},
        {"open without items clears and keeps the flag", open, "\r\n", 1, 1, 0},
        {"open of an empty file", open, "", 0, 0, 0},
        {"default list with items, clean", load, "/m/a\r\n", 0, 0, 2},
        {"default list with items, dirty", load, "/m/a\r\n", 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::Harness h;
        h.rows({{"/old/keep.mp3", "keep.mp3"}});
        h.files.files["/l/x.m3u"] = c.content;
        h.m().state.playlistModified = c.dirtyBefore;
        c.run(h);
        EXPECT_EQ(h.m().state.playlistModified, c.dirtyAfter);
        EXPECT_EQ(h.m().titleList.listCount(), c.countAfter);
        EXPECT_EQ(h.m().pathList.listCount(), c.countAfter);
    }
}

TEST(ListCommands, BothReadingCommandsAskForAnExistingListFile) {
    struct Case {
        // A function, since each case builds its own window after the table is made; it returns a
        // reference so that the click reaches that window's item.
        toolkit::MenuItem& (*item)(window::MainWindow&);
        std::string title;
    };
    const std::vector<Case> cases = {
        {[](window::MainWindow& m) -> toolkit::MenuItem& { return m.addListItem; },
         "ﾘｽﾄのオープン"},
        {[](window::MainWindow& m) -> toolkit::MenuItem& { return m.trayAddListItem; },
         "ﾘｽﾄのオープン"},
        {[](window::MainWindow& m) -> toolkit::MenuItem& { return m.openListItem; },
         "新規ﾘｽﾄのオープン"},
        {[](window::MainWindow& m) -> toolkit::MenuItem& { return m.trayOpenListItem; },
         "新規ﾘｽﾄのオープン"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        support::Harness h;
        // A name left by the save-as chooser does not keep the dialog from starting empty.
        h.m().shared.lastDialogFileName = "/l/left.m3u";
        h.files.files["/l/x.m3u"] = "/m/a\r\n";
        for (int round = 0; round < 2; ++round) {
            choose(h, "/l/x.m3u");
            c.item(h.m()).click();
        }
        ASSERT_EQ(h.desktop.openDialogs.size(), 2u);
        for (const auto& d : h.desktop.openDialogs) {
            EXPECT_EQ(d.title, c.title);
            ASSERT_EQ(d.filters.size(), 1u);
            EXPECT_EQ(d.filters[0].description, "ﾌﾟﾚｲﾘｽﾄ(*.m3u)");
            EXPECT_EQ(d.filters[0].pattern, "*.m3u");
            EXPECT_EQ(d.filterIndex, 2);
            EXPECT_TRUE(d.fileMustExist);
            EXPECT_FALSE(d.overwritePrompt);
            EXPECT_TRUE(d.changeCurrentFolder);
            EXPECT_EQ(d.initialName, "");
        }
        EXPECT_EQ(h.m().shared.lastDialogFileName, "");
        EXPECT_EQ(h.desktop.currentFolder, "/l");
        EXPECT_TRUE(h.desktop.boxes.empty());
    }
}

// The turning point for open is an accepted, non-empty name: the playlist is cleared then, before
// the file is known to open. A cancelled dialog or an empty name leaves the old row, while a
// locked or vanished file leaves no rows, no error box and a clear flag.
TEST(ListCommands, CancelAnEmptyNameOrAFileThatDoesNotOpenAppendNothing) {
    struct Case {
        const char* name;
        bool accepted;
        std::string file;
        bool open;
        bool cleared; // the open-list command has cleared the playlist by then
    };
    const std::vector<Case> cases = {
        {"add cancelled", false, "/l/x.m3u", false, false},
        {"open cancelled", false, "/l/x.m3u", true, false},
        {"add with an empty name", true, "", false, false},
        {"open with an empty name", true, "", true, false},
        {"add of an unreadable file", true, "/l/locked.m3u", false, false},
        {"open of an unreadable file", true, "/l/locked.m3u", true, true},
        {"open of a vanished file", true, "/l/gone.m3u", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::Harness h;
        h.rows({{"/old/keep.mp3", "keep.mp3"}});
        h.files.files["/l/x.m3u"] = "/m/a\r\n";
        h.files.files["/l/locked.m3u"] = "/m/a\r\n";
        h.files.unreadable["/l/locked.m3u"] = true;
        toolkit::FileDialogResult r;
        // The cancelled cases still carry the name of a readable file, so a row /m/a would appear
        // if this field were ignored.
        r.accepted = c.accepted;
        r.fileName = c.file;
        r.filterIndex = 1;
        h.desktop.openAnswers.push_back({r, {}});
        (c.open ? h.m().openListItem : h.m().addListItem).click();
        EXPECT_EQ(h.m().titleList.listCount(), c.cleared ? 0 : 1);
        EXPECT_EQ(h.m().pathList.listCount(), c.cleared ? 0 : 1);
        EXPECT_FALSE(h.m().state.playlistModified);
        EXPECT_EQ(h.m().shared.lastDialogFileName, "");
        EXPECT_TRUE(h.desktop.boxes.empty());
    }
}

TEST(ListCommands, OpenReplacesThePlaylistWithoutStoppingTheTrack) {
    support::Harness h;
    h.rows({{"/old/a.mp3", "a.mp3"}, {"/old/b.mp3", "b.mp3"}});
    selectQuietly(h, 1);
    // Opened directly, so a track from the list is playing when its row disappears; fileName goes
    // on naming a path that the playlist no longer holds.
    h.player.open("/old/b.mp3");
    h.files.files["/l/x.m3u"] = "/new/c.mp3\r\n";
    choose(h, "/l/x.m3u");
    h.m().openListItem.click();
    EXPECT_EQ(items(h), (std::vector<Item>{{"/new/c.mp3", "c.mp3"}}));
    EXPECT_EQ(h.m().titleList.listIndex(), -1);
    EXPECT_EQ(h.player.fileName(), "/old/b.mp3");
    EXPECT_EQ(h.player.playState(), player::PlayState::Playing);
}

// The file is each path followed by CR LF, then one more CR LF, so a single row /m/a.mp3 takes 8 +
// 2 + 2 bytes. The titles are not written. Reading skips the closing empty line, so the paths come
// back equal, including the blank-only one, the number-sign one and the duplicate.
TEST(OverwriteSave, WritesEveryPathWithCrLfAndOneMoreAndReadsBackTheSame) {
    const std::vector<std::vector<std::string>> playlists = {
        {},
        {"/m/a.mp3"},
        {"C:\\Music\\01 Intro.mp3", "relative.wav", "#EXTM3U", "  ", "/音楽/ソナタ.mid", "/m/a.mp3",
         "/m/a.mp3"},
    };
    for (const auto& list : playlists) {
        SCOPED_TRACE(list.size());
        support::Harness h;
        std::string expected;
        for (const auto& p : list) {
            h.m().playlist.append(p, "t");
            expected += p + "\r\n";
        }
        expected += "\r\n";
        h.m().state.playlistModified = true;
        h.m().saveListItem.click();
        EXPECT_EQ(h.files.files["/app/Plist.m3u"], expected);
        EXPECT_FALSE(h.m().state.playlistModified);
        // Saving leaves pathList selected on its last row, or at -1 when there is none, while the
        // selection of titleList stays clear.
        EXPECT_EQ(h.m().pathList.listIndex(), static_cast<int>(list.size()) - 1);
        EXPECT_EQ(h.m().titleList.listIndex(), -1);
        EXPECT_EQ(titles(h), Strings(list.size(), "t"));

        choose(h, "/app/Plist.m3u");
        h.m().openListItem.click();
        EXPECT_EQ(paths(h), list);
    }
}

TEST(OverwriteSave, AnEmptyPlaylistIsTheTwoBytesCrLf) {
    support::Harness h;
    h.start(std::nullopt, "/m/only.mp3\r\n");
    selectQuietly(h, 0);
    // A left press with Shift removes the list's only row, so the saved file shrinks from one path
    // to just the closing CR LF.
    h.m().titleList.userMouseDown({toolkit::LeftButton, toolkit::ShiftMask, 0, 0});
    EXPECT_TRUE(h.m().state.playlistModified);
    h.m().traySaveListItem.click();
    EXPECT_EQ(h.files.files["/app/Plist.m3u"], "\r\n");
}

// A write that fails must leave the earlier content whole and the flag set; the flag still marks
// the rows as unsaved, and the same command can be repeated once writing works.
TEST(OverwriteSave, AFailedWriteKeepsTheOldFileTellsTheUserAndStaysDirty) {
    support::Harness h;
    h.files.files["/app/Plist.m3u"] = "/old/list.mp3\r\n\r\n";
    h.files.unwritable["/app/Plist.m3u"] = true;
    h.rows({{"/m/new.mp3", "new.mp3"}});
    h.m().state.playlistModified = true;
    h.m().saveListItem.click();
    EXPECT_EQ(h.files.files["/app/Plist.m3u"], "/old/list.mp3\r\n\r\n");
    EXPECT_TRUE(h.m().state.playlistModified);
    ASSERT_EQ(h.desktop.boxes.size(), 1u);
    EXPECT_EQ(h.desktop.boxes[0].text, "Plist.m3u を保存できませんでした");
    EXPECT_EQ(h.desktop.boxes[0].title, "エラー");
    EXPECT_EQ(h.desktop.boxes[0].icon, toolkit::MsgIcon::Error);
    EXPECT_EQ(h.desktop.boxes[0].buttons, toolkit::MsgButtons::Ok);
    // Once the folder can be written again, the save goes through.
    h.files.unwritable.clear();
    h.m().saveListItem.click();
    EXPECT_EQ(h.files.files["/app/Plist.m3u"], "/m/new.mp3\r\n\r\n");
    EXPECT_FALSE(h.m().state.playlistModified);
}

TEST(DefaultList, IsCreatedWhenMissingAndLoadedWithoutMarkingChanges) {
    // The first line is 10 bytes, so fileBytes - 9 line feeds make the file one byte longer than
    // fileBytes.
    const std::string tooLargeList =
        "/m/a.mp3\r\n" + std::string(toolkit::listFileLimits.fileBytes - 9, '\n');
    // The slash makes this line one byte longer than lineBytes. It is left out, and the lines
    // around it still load.
    const std::string longLineList =
        "/m/a.mp3\r\n/" + std::string(toolkit::listFileLimits.lineBytes, 'x') + "\r\n/m/b.mp3\r\n";
    struct Case {
        const char* name;
        std::optional<std::string> content;
        bool unreadable, badProbe;
        std::optional<std::string> fileAfter;
        Strings paths;
        // Tells a file left alone from one rewritten with the same bytes.
        int writes;
    };
    // Only a file known to be missing is created, with the same CR LF that saving an empty
    // playlist writes. An unreadable file, one over the limit or a failed probe leads to no write
    // at all, which keeps the user's list.
    const std::vector<Case> cases = {
        {"missing: created as one empty line", std::nullopt, false, false, "\r\n", {}, 1},
        {"present", "/m/a.mp3\r\n/m/b.mp3\r\n\r\n", false, false, "/m/a.mp3\r\n/m/b.mp3\r\n\r\n",
         Strings{"/m/a.mp3", "/m/b.mp3"}, 0},
        {"present but unreadable", "/m/a.mp3\r\n", true, false, "/m/a.mp3\r\n", {}, 0},
        // Refused as unreadable, and kept as it is.
        {"beyond its limit", tooLargeList, false, false, tooLargeList, {}, 0},
        {"a line longer than a path", longLineList, false, false, longLineList,
         Strings{"/m/a.mp3", "/m/b.mp3"}, 0},
        // A probe that fails cannot tell that the file is missing; creating it would wipe the
        // list.
        {"probe fails", "/m/a.mp3\r\n", false, true, "/m/a.mp3\r\n", Strings{"/m/a.mp3"}, 0},
        {"probe fails, no file", std::nullopt, false, true, std::nullopt, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::Harness h;
        if (c.content)
            h.files.files["/app/Plist.m3u"] = *c.content;
        if (c.unreadable)
            h.files.unreadable["/app/Plist.m3u"] = true;
        if (c.badProbe)
            h.files.badPath["/app/Plist.m3u"] = true;
        playlist::loadDefaultList(h.m());
        if (c.fileAfter)
            EXPECT_EQ(h.files.files["/app/Plist.m3u"], *c.fileAfter);
        else
            EXPECT_FALSE(h.files.exists("/app/Plist.m3u"));
        EXPECT_EQ(h.files.writes, c.writes);
        EXPECT_EQ(paths(h), c.paths);
        EXPECT_FALSE(h.m().state.playlistModified);
        EXPECT_TRUE(h.desktop.boxes.empty());
    }
}

TEST(ListDirty, FollowsEveryWriterThroughARunAndDecidesTheClosingPrompt) {
    support::Harness h;
    h.m().randomPlayItem.setChecked(false);
    h.start(std::nullopt, "/m/a.mp3\r\n/m/b.mp3\r\n");
    // A playing track keeps the later drop from starting playback itself.
    h.player.setState(player::PlayState::Playing);
    auto& dirty = h.m().state.playlistModified;
    EXPECT_EQ(dirty, 0) << "load";
    h.m().clearButton.click();
    EXPECT_EQ(dirty, 0) << "clear after load";
    h.files.files["/l/x.m3u"] = "/m/c.mp3\r\n";
    choose(h, "/l/x.m3u");
    h.m().addListItem.click();
    EXPECT_EQ(dirty, 1) << "add";
    h.m().saveListItem.click();
    EXPECT_EQ(dirty, 0) << "save";
    // Set by hand, because after the save the flag is 0 and opening could not be seen to clear it.
    h.m().state.playlistModified = true;
    choose(h, "/l/x.m3u");
    h.m().openListItem.click();
    EXPECT_EQ(dirty, 0) << "open";
    toolkit::DragEvent drop;
    drop.data = {true, {"/l/x.m3u"}};
    h.m().titleList.onDragDrop(drop);
    EXPECT_EQ(dirty, 1) << "drop of a list file";
    // Saving brings the flag back to 0, so that the 1 after the removal comes from the removal.
    h.m().saveListItem.click();
    selectQuietly(h, 0);
    h.m().titleList.userMouseDown({toolkit::LeftButton, toolkit::ShiftMask, 0, 0});
    EXPECT_EQ(dirty, 1) << "removal";
    EXPECT_EQ(paths(h), (Strings{"/m/c.mp3"}));

    // Closing offers the save, and OK writes the playlist.
    h.desktop.boxAnswers = {{toolkit::MsgAnswer::Ok, {}}};
    h.m().mainForm.userClose();
    ASSERT_FALSE(h.desktop.boxes.empty());
    EXPECT_EQ(h.desktop.boxes.back().text, "リストに変更がありますPlist.m3uに上書き保存しますか？");
    EXPECT_EQ(h.files.files["/app/Plist.m3u"], "/m/c.mp3\r\n\r\n");
}
