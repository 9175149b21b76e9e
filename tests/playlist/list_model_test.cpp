/*
 * Checks how a display title is cut from a path, which mouse press on the title list removes a
 * row, and what the clear button empties. The model tests fill the path and title lists with
 * matching rows in a fresh harness and drive the controls through userMouseDown and click. They
 * then compare both lists, the advance queue's counters and the modified flag, because a removal
 * has to touch all of them while a clear touches the lists alone. Title rows are selected through
 * selectQuietly, so that the selection does not run the list's onClick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/list_model.h"
#include "playlist_test_util.h"

using namespace playlist_test;

TEST(DisplayTitle, TakesTheTextAfterTheLastSeparatorOrKeepsTheHolder) {
    struct Case {
        std::string text;
        bool found;
        std::string title; // the holder afterwards; it starts as "before"
    };
    // The last separator wins, whichever kind it is: "a\b:c d.e" is cut at the colon and "a:b\c"
    // at the backslash. A separator at the end still counts as found and gives an empty title.
    const std::vector<Case> cases = {
        {"C:\\Music\\Best\\01 Intro.mp3", true, "01 Intro.mp3"},
        {"D:song.mp3", true, "song.mp3"},
        {"C:\\Music\\", true, ""},
        {"C:\\Music\\Song.MP3", true, "Song.MP3"},
        {"a\\b:c d.e", true, "c d.e"},
        {"a:b\\c", true, "c"},
        {"http://host/x.mp3", true, "x.mp3"},
        // Native POSIX paths.
        {"/home/u/Music/a b.MP3", true, "a b.MP3"},
        {"C:/music/a.mp3", true, "a.mp3"},
        {"relative/dir/", true, ""},
        {"/", true, ""},
        // Japanese names whose CP932 form holds the byte of a backslash: decoded, they are
        // plain characters and no separator.
        {"C:\\表示\\ソナタ能.mp3", true, "ソナタ能.mp3"},
        {"ソ表能.mp3", false, "before"},
        {"song.mp3", false, "before"},
        {"#EXTM3U", false, "before"},
        {"   ", false, "before"},
        {"", false, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A known starting value shows that the holder is written only when a separator is found:
        // "song.mp3" returns false and leaves "before" in place.
        std::string holder = "before";
        EXPECT_EQ(playlist::displayTitle(c.text, holder), c.found);
        EXPECT_EQ(holder, c.title);
    }
}

TEST(DisplayTitle, SeparatorSetIsBackslashColonAndTheNativeSlash) {
    for (char c : {'\\', ':', '/'})
        EXPECT_TRUE(playlist::isTitleSeparator(c)) << c;
    // A strchr search would match '\0' as the end of its own set, so the null byte has to be ruled
    // out explicitly. '\xE3' can be the first byte of a Japanese character in UTF-8 and must not
    // split it.
    for (char c : {'.', 'a', ' ', '\0', '|', '\xE3'})
        EXPECT_FALSE(playlist::isTitleSeparator(c)) << c;
}

TEST(ListModel, OnlyShiftAloneWithTheLeftButtonRemovesTheSelectedItem) {
    struct Case {
        int button, shift;
        bool removes;
    };
    // Button and shift are compared as whole values, not bit by bit: Shift with Ctrl, or left with
    // right button, contains the wanted bit and still removes nothing.
    const std::vector<Case> cases = {
        {toolkit::LeftButton, toolkit::ShiftMask, true},
        {toolkit::LeftButton, 0, false},
        {toolkit::LeftButton, toolkit::ShiftMask | toolkit::CtrlMask, false},
        {toolkit::LeftButton, toolkit::ShiftMask | toolkit::AltMask, false},
        {toolkit::LeftButton, toolkit::CtrlMask, false},
        {toolkit::RightButton, toolkit::ShiftMask, false},
        {toolkit::MiddleButton, toolkit::ShiftMask, false},
        {toolkit::LeftButton | toolkit::RightButton, toolkit::ShiftMask, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " shift " << c.shift);
        support::Harness h;
        h.rows({{"/m/a.mp3", "a.mp3"}, {"/m/b.mp3", "b.mp3"}, {"/m/c.mp3", "c.mp3"}});
        // Starting from 4 shows that a removal adds one request to those already counted, giving
        // 5, and leaves lastAdvancedRow alone even though 4 lies past the three rows.
        h.m().advanceQueue.restore({.lastAdvancedRow = 4, .advanceRequests = 4});
        // The middle row has a neighbour on each side, so removing the wrong one would show in the
        // rows that remain.
        selectQuietly(h, 1);
        h.m().titleList.userMouseDown({c.button, c.shift, 10, 20});
        if (c.removes) {
            EXPECT_EQ(paths(h), (Strings{"/m/a.mp3", "/m/c.mp3"}));
            EXPECT_EQ(titles(h), (Strings{"a.mp3", "c.mp3"}));
            EXPECT_EQ(h.m().advanceQueue.requests(), 5);
            EXPECT_EQ(h.m().advanceQueue.lastAdvancedRow(), 4);
            EXPECT_TRUE(h.m().state.playlistModified);
            // No neighbour inherits the selection; both lists end with none.
            EXPECT_EQ(h.m().titleList.listIndex(), -1);
            EXPECT_EQ(h.m().pathList.listIndex(), -1);
        } else {
            EXPECT_EQ(paths(h).size(), 3u);
            EXPECT_EQ(h.m().advanceQueue.requests(), 4);
            EXPECT_FALSE(h.m().state.playlistModified);
            EXPECT_EQ(h.m().titleList.listIndex(), 1);
            EXPECT_EQ(h.m().titleList.listCount(), 3);
        }
    }
}

TEST(ListModel, RemovalNeedsASelectedNonEmptyTitle) {
    support::Harness h;
    h.rows({{"/m/", ""}, {"/m/b.mp3", "b.mp3"}});
    // Nothing is selected at this press. The second press below finds row 0 selected but with an
    // empty title, and neither may remove a row.
    h.m().titleList.userMouseDown({toolkit::LeftButton, toolkit::ShiftMask, 0, 0});
    selectQuietly(h, 0);
    h.m().titleList.userMouseDown({toolkit::LeftButton, toolkit::ShiftMask, 0, 0});
    EXPECT_EQ(paths(h), (Strings{"/m/", "/m/b.mp3"}));
    EXPECT_EQ(h.m().advanceQueue.requests(), 0);
    EXPECT_FALSE(h.m().state.playlistModified);
}

TEST(ListModel, DuplicatesAreRemovedOneAtATimeAndTheLastRemovalEmptiesBoth) {
    support::Harness h;
    h.rows({{"/m/x.mp3", "x.mp3"}, {"/m/x.mp3", "x.mp3"}});
    for (int left : {1, 0}) {
        // The selection has to be made anew in each pass, because a removal leaves none behind.
        selectQuietly(h, 0);
        h.m().titleList.userMouseDown({toolkit::LeftButton, toolkit::ShiftMask, 0, 0});
        EXPECT_EQ(h.m().titleList.listCount(), left);
        EXPECT_EQ(h.m().pathList.listCount(), left);
    }
    // The removal that empties the lists asks for an advance just like the one before it.
    EXPECT_EQ(h.m().advanceQueue.requests(), 2);
    EXPECT_TRUE(h.m().state.playlistModified);
}

TEST(ListModel, AllClearEmptiesBothListsAndChangesNothingElse) {
    // Both values of the flag are tried, since a clear must neither set nor reset it.
    for (int dirty : {0, 1}) {
        SCOPED_TRACE(dirty);
        support::Harness h;
        auto& m = h.m();
        h.rows({{"/m/a.mp3", "a.mp3"}, {"/m/b.mp3", "b.mp3"}});
        selectQuietly(h, 1);
        // The path list gets a selection of its own, so that the check for -1 after the clear
        // proves something about it.
        m.pathList.setListIndex(1);
        h.player.open("/m/b.mp3");
        m.state.playlistModified = dirty;
        m.advanceQueue.restore({.lastAdvancedRow = 6, .advanceRequests = 7});
        m.state.carriedTitle = "b.mp3";
        m.clearButton.click();
        EXPECT_TRUE(paths(h).empty());
        EXPECT_TRUE(titles(h).empty());
        EXPECT_EQ(m.pathList.listIndex(), -1);
        EXPECT_EQ(m.titleList.listIndex(), -1);
        EXPECT_EQ(m.state.playlistModified, dirty);
        EXPECT_EQ(m.advanceQueue.requests(), 7);
        EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), 6);
        EXPECT_EQ(h.player.fileName(), "/m/b.mp3");
        EXPECT_EQ(m.state.carriedTitle, "b.mp3");
        // The open track goes on playing although its row is gone.
        EXPECT_EQ(h.player.playState(), player::PlayState::Playing);
        // Clearing an empty playlist is allowed.
        m.clearButton.click();
        EXPECT_EQ(m.titleList.listCount(), 0);
    }
}
