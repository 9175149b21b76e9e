/*
 * Exercises a playlist kept in two list boxes, titles and paths, where the same row number in both
 * belongs to one item. Each box has its own selection: selecting a title leaves the path selection
 * alone until pathFollowsTitle is called, and a path can be selected by itself. Rows are removed
 * by number or by a mark that stays with its row while others come and go. The tests read the
 * boxes directly as well as through the playlist, so a change made to only one of them shows.
 */
#include "window/playlist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/failure.h"

namespace {

using Strings = std::vector<std::string>;

// A playlist over two list boxes of its own, with rows "/p/<name>" titled "<name>".
struct Lists {
    // Both boxes must be declared before the playlist: members are built in declaration order, and
    // the playlist is constructed from them. It is also destroyed before them.
    toolkit::ListBox titles{"titleList"};
    toolkit::ListBox paths{"pathList"};
    window::Playlist playlist{titles, paths};

    explicit Lists(const Strings& names = {}) {
        for (const std::string& n : names)
            playlist.append("/p/" + n, n);
    }
    Strings titleItems() const { return titles.items(); }
    Strings pathItems() const { return paths.items(); }
};

TEST(Playlist, AppendPutsThePathFirstSoTheListsNeverDisagreeOnATitle) {
    Lists l;
    std::vector<int> pathCountsSeen;
    // Runs on each change of the titles and notes how many paths exist at that moment. Counts of 1
    // and 2 prove the path was already in; with the title added first they would be 0 and 1.
    l.titles.itemsObserver = [&](const toolkit::ItemsChange&) {
        pathCountsSeen.push_back(l.paths.listCount());
    };
    l.playlist.append("/a/x.mp3", "x.mp3");
    // The same file again becomes a second row; duplicates are not merged.
    l.playlist.append("/a/x.mp3", "x.mp3");
    EXPECT_EQ(pathCountsSeen, (std::vector<int>{1, 2}));
    EXPECT_EQ(l.pathItems(), (Strings{"/a/x.mp3", "/a/x.mp3"}));
    EXPECT_EQ(l.titleItems(), (Strings{"x.mp3", "x.mp3"}));
    EXPECT_EQ(l.playlist.count(), 2);
    EXPECT_EQ(l.playlist.selectedRow(), -1);
}

// What each edit leaves of the rows and of the two selections, from three rows with b selected in
// both lists.
TEST(Playlist, EditsKeepBothListsInStepAndEachSelectionOnItsItem) {
    struct Case {
        const char* name;
        std::function<void(window::Playlist&)> edit;
        Strings rows;
        // The selected rows expected after the edit, with -1 for no selection. Removing row 0
        // moves the selection from 1 to 0 along with its item.
        int titleRow, pathRow;
    };
    const std::vector<Case> cases = {
        {"remove a row above the selection",
         [](window::Playlist& p) { p.remove(0); },
         {"b", "c"},
         0,
         0},
        {"remove the selected row", [](window::Playlist& p) { p.remove(1); }, {"a", "c"}, -1, -1},
        {"remove a row below the selection",
         [](window::Playlist& p) { p.remove(2); },
         {"a", "b"},
         1,
         1},
        {"clear", [](window::Playlist& p) { p.clear(); }, {}, -1, -1},
        {"append", [](window::Playlist& p) { p.append("/p/d", "d"); }, {"a", "b", "c", "d"}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists l({"a", "b", "c"});
        l.playlist.select(1);
        // Without this the path list would have no selection, and the expected path rows could not
        // show that it moves with its item.
        l.playlist.pathFollowsTitle();
        c.edit(l.playlist);
        EXPECT_EQ(l.titleItems(), c.rows);
        Strings paths;
        for (const std::string& r : c.rows)
            paths.push_back("/p/" + r);
        EXPECT_EQ(l.pathItems(), paths);
        EXPECT_EQ(l.playlist.selectedRow(), c.titleRow);
        EXPECT_EQ(l.playlist.selectedPathRow(), c.pathRow);
        // The check for a negative row comes first because -1 must not index the vector.
        EXPECT_EQ(l.playlist.selectedTitle(), c.titleRow < 0 ? "" : c.rows[c.titleRow]);
    }
}

TEST(Playlist, ARowThatDoesNotExistFailsAndChangesNothing) {
    Lists l({"a", "b"});
    for (const int row : {-1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_THROW(l.playlist.remove(row), toolkit::Failure);
        // -1 is the value selectedRow gives when nothing is selected, so -2 stands in as the
        // negative row here. Row 2 is one past the end of two rows.
        EXPECT_THROW(l.playlist.select(row == -1 ? -2 : row), toolkit::Failure);
        EXPECT_EQ(l.titleItems(), (Strings{"a", "b"}));
        EXPECT_EQ(l.pathItems(), (Strings{"/p/a", "/p/b"}));
    }
}

TEST(Playlist, SelectingATitleRunsItsClickBeforeItReturnsAndThePathFollowsOnlyWhenAsked) {
    Lists l({"a", "b"});
    std::vector<int> clicks;
    // The handler reads the selection while the click runs, so a recorded 1 shows that the new row
    // was already set by then.
    l.titles.onClick = [&] { clicks.push_back(l.playlist.selectedRow()); };
    l.playlist.select(1);
    EXPECT_EQ(clicks, (std::vector<int>{1}));
    EXPECT_EQ(l.playlist.selectedPathRow(), -1);
    EXPECT_EQ(l.playlist.selectedPath(), "");
    l.playlist.pathFollowsTitle();
    EXPECT_EQ(l.playlist.selectedPath(), "/p/b");
    // The path list walks on its own.
    l.playlist.selectPath(0);
    EXPECT_EQ(l.playlist.selectedPath(), "/p/a");
    EXPECT_EQ(l.playlist.selectedRow(), 1);
}

// A row marked before other rows came and went is the one removed, wherever it stands by then.
TEST(Playlist, AMarkedRowIsRemovedByItsIdentity) {
    struct Case {
        const char* name;
        // Runs between taking the mark and removing by it, so it decides where the marked row
        // stands, if it still exists.
        std::function<void(window::Playlist&)> meanwhile;
        Strings left;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"nothing else changed", [](window::Playlist&) {}, {"a", "c"}, false},
        {"a row above it went", [](window::Playlist& p) { p.remove(0); }, {"c"}, false},
        {"rows were added",
         [](window::Playlist& p) { p.append("/p/d", "d"); },
         {"a", "c", "d"},
         false},
        // Whatever stands at its old place now stays.
        {"it went already", [](window::Playlist& p) { p.remove(1); }, {"a", "c"}, true},
        {"a clear took it",
         [](window::Playlist& p) {
             // After the clear, row 1 exists again but holds f. Removal by position would take f;
             // the mark belongs to the old b, so removal fails and both new rows stay.
             p.clear();
             p.append("/p/e", "e");
             p.append("/p/f", "f");
         },
         {"e", "f"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists l({"a", "b", "c"});
        // Marks b at row 1. When row 0 is then removed, b stands at row 0, and removing by the
        // mark leaves only c.
        const window::Playlist::Mark mark = l.playlist.mark(1);
        c.meanwhile(l.playlist);
        if (c.fails)
            EXPECT_THROW(l.playlist.remove(mark), toolkit::Failure);
        else
            EXPECT_NO_THROW(l.playlist.remove(mark));
        EXPECT_EQ(l.titleItems(), c.left);
        // Compares the lengths only, to catch a removal that reached the titles but not the paths.
        EXPECT_EQ(l.playlist.paths().size(), c.left.size());
    }
    // The mark of a row that does not exist removes nothing.
    Lists l({"a"});
    // A mark made for a row that never existed is accepted quietly, unlike the mark of a row that
    // has gone, which throws.
    EXPECT_NO_THROW(l.playlist.remove(l.playlist.mark(-1)));
    EXPECT_NO_THROW(l.playlist.remove(l.playlist.mark(5)));
    EXPECT_EQ(l.titleItems(), (Strings{"a"}));
}

} // namespace
