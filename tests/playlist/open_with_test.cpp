/*
 * Checks how paths handed to openWith become playlist rows and start playback. Each test prepares
 * a harness with fake files, rows and a player state, calls openWith, and then compares the rows,
 * the player and the advance queue or modified flag where they matter. New rows go after those
 * already there, and the first new one is started. A call that adds no row leaves the list and the
 * player as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "playlist/open_with.h"
#include "support/harness.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>; // path, title

// Pairs the lists by index, so a path and a title that got out of step show up as a wrong row. The
// path list's count sets the length.
Rows rowsOf(window::MainWindow& m) {
    Rows rows;
    for (int i = 0; i < m.pathList.listCount(); ++i)
        rows.emplace_back(m.pathList.item(i), m.titleList.item(i));
    return rows;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    Rows appended;
};

} // namespace

TEST(OpenWith, AppendsByTheDropRulesAfterTheRowsAlreadyThere) {
    // Extensions are matched whole: .midi and .m3u8 are ignored although .mid and .m3u are taken.
    const std::vector<Case> cases = {
        {"media extensions ignore case, titles keep it",
         {"/music/Song.MP3", "/music/clip.avi", "/music/tune.Mid"},
         {{"/music/Song.MP3", "Song.MP3"},
          {"/music/clip.avi", "clip.avi"},
          {"/music/tune.Mid", "tune.Mid"}}},
        {"other extensions are ignored",
         {"/music/song.midi", "/music/song.wma", "/lists/x.m3u8", "/music/notes.txt"},
         {}},
        {"a list file's items come at its place",
         {"/music/a.wav", "/lists/x.m3u", "/music/b.mpg"},
         {{"/music/a.wav", "a.wav"},
          {"/music/one.mp3", "one.mp3"},
          {"/music/two.mpeg", "two.mpeg"},
          {"/music/b.mpg", "b.mpg"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::Harness h;
        // The blank line between the entries must add no row, and the line ends must not stick to
        // the paths.
        h.files.files["/lists/x.m3u"] = "/music/one.mp3\r\n\r\n/music/two.mpeg\r\n";
        // The first appended file is started, and one that does not exist would be reported and
        // removed from the rows.
        for (const auto& [path, title] : c.appended)
            h.files.files[path] = "";
        h.rows({{"/old/kept.mp3", "kept.mp3"}});
        // This sets the state without opening a file, so fileName() stays empty until openWith
        // starts something.
        h.player.setState(player::PlayState::Playing);

        playlist::openWith(h.m(), c.args);

        Rows expected = {{"/old/kept.mp3", "kept.mp3"}};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(rowsOf(h.m()), expected);
        EXPECT_EQ(h.m().state.playlistModified, c.appended.empty() ? 0 : 1);
        // The first row appended plays; files that append nothing start nothing.
        EXPECT_EQ(h.player.fileName(), c.appended.empty() ? "" : c.appended.front().first);
    }
}

TEST(OpenWith, NoPathsChangeNothingEvenOnAnIdlePlayer) {
    support::Harness h;
    h.rows({{"/old/kept.mp3", "kept.mp3"}});
    // The player is idle with a row it could play, so a needless advance would show in this count
    // or in opens().
    const int requestBefore = h.m().advanceQueue.requests();

    playlist::openWith(h.m(), {});

    EXPECT_EQ(h.m().advanceQueue.requests(), requestBefore);
    EXPECT_FALSE(h.m().state.playlistModified);
    EXPECT_EQ(h.player.opens(), 0);
    EXPECT_EQ(h.m().titleList.listCount(), 1);
}

TEST(OpenWith, OnlyIgnoredFilesOnAnEmptyIdleListDoNotEndTheProgram) {
    support::Harness h;
    playlist::openWith(h.m(), {"/music/song.wma"});
    EXPECT_EQ(h.m().titleList.listCount(), 0);
    EXPECT_FALSE(h.desktop.ended);
    EXPECT_FALSE(h.m().ended);
}

TEST(OpenWith, DoesNothingOnceTheProgramHasEnded) {
    support::Harness h;
    h.m().endProgram();
    playlist::openWith(h.m(), {"/music/first.mp3"});
    EXPECT_EQ(h.m().titleList.listCount(), 0);
    EXPECT_EQ(h.player.opens(), 0);
}

// A file opened that cannot play is reported and removed as after any start, and the advance
// that follows plays as after any failed start: the removed row leaves no selection, so the
// list's first row. Nothing is left pending.
TEST(OpenWith, AnOpenedFileThatCannotPlayIsReportedAndRemovedAsAnyOther) {
    support::Harness h;
    // With random play off, the advance after the failure has one possible target, which the
    // checks below can name.
    h.m().randomPlayItem.setChecked(false);
    h.files.files["/m/kept.mp3"] = "";
    h.files.files["/m/b.mp3"] = "";
    h.rows({{"/m/kept.mp3", "kept.mp3"}});
    h.player.setState(player::PlayState::Playing);

    // The rows become kept, missing, b. Row 1 is started first, fails because the file map has no
    // such path, and is removed; the advance then starts row 0, not b.mp3, which has moved up into
    // row 1.
    playlist::openWith(h.m(), {"/m/missing.mp3", "/m/b.mp3"});

    EXPECT_EQ(h.desktop.boxTexts(),
              std::vector<std::string>{"ファイルが存在しないか不正なファイルです"});
    EXPECT_EQ(rowsOf(h.m()), (Rows{{"/m/kept.mp3", "kept.mp3"}, {"/m/b.mp3", "b.mp3"}}));
    EXPECT_EQ(h.player.fileName(), "/m/kept.mp3");
    EXPECT_EQ(h.m().titleList.listIndex(), 0);
    EXPECT_FALSE(h.m().advanceQueue.due());
}
