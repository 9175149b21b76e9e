#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "playlist/open_with.h"
#include "support/harness.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>; // path, title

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
        h.files.files["/lists/x.m3u"] = "/music/one.mp3\r\n\r\n/music/two.mpeg\r\n";
        h.rows({{"/old/kept.mp3", "kept.mp3"}});
        h.player.setState(player::PlayState::Playing); // only the appending is under test here

        playlist::openWith(h.m(), c.args);

        Rows expected = {{"/old/kept.mp3", "kept.mp3"}};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(rowsOf(h.m()), expected);
        EXPECT_EQ(h.m().state.playlistModified, c.appended.empty() ? 0 : 1);
    }
}

TEST(OpenWith, NoPathsChangeNothingEvenOnAnIdlePlayer) {
    support::Harness h;
    h.rows({{"/old/kept.mp3", "kept.mp3"}});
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
