/*
 * Drives the playlist with simulated drag events and with openWith, then reads back the two
 * parallel lists, the changed flag, the advance queue and the player. A dropped path goes one of
 * three ways: a media extension appends it as a row, an m3u file appends the items in it, and
 * other names are ignored. The player's state then decides whether playback starts, which is why
 * the tests concerned with rows alone set it to Playing first. Each run builds its own harness, so
 * no rows, files or counters pass between cases.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "playlist/file_drop.h"
#include "playlist/open_with.h"
#include "playlist_test_util.h"
#include "toolkit/failure.h"

using namespace playlist_test;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>; // path, title

// Row i of the playlist is item i of both lists, so unequal counts mean that they have drifted
// apart. The count check does not stop the helper; the rows are then paired by the length of
// pathList.
Rows rowsOf(support::Harness& h) {
    Rows rows;
    EXPECT_EQ(h.m().titleList.listCount(), h.m().pathList.listCount());
    for (int i = 0; i < h.m().pathList.listCount(); ++i)
        rows.emplace_back(h.m().pathList.item(i), h.m().titleList.item(i));
    return rows;
}

// Drops the files on titleList through the event the binding raises.
void drop(support::Harness& h, std::vector<std::string> files, bool hasFiles = true) {
    toolkit::DragEvent drop;
    drop.data = {hasFiles, std::move(files)};
    drop.pointer = {toolkit::LeftButton, 0, 100, 200};
    h.m().titleList.onDragDrop(drop);
    // A drop ends with the copy effect even when it carried no file list or nothing in it was
    // appended.
    EXPECT_EQ(drop.effect, toolkit::DropCopy);
}

} // namespace

// The effect field carries the offered effects in and the answer out. Over answers copy only when
// files are dragged and copy is among the offers: 7 becomes DropCopy, 2 becomes DropNone. Enter
// and Leave hand back the value they were given, such as 3 or 5.
TEST(FileDrop, DragOverGrantsCopyForFileListsOnlyWhileOver) {
    using Phase = toolkit::DragEvent::Phase;
    struct Case {
        Phase phase;
        bool hasFiles;
        int effectIn, effectOut;
    };
    const std::vector<Case> cases = {
        {Phase::Over, true, toolkit::DropCopy, toolkit::DropCopy},
        {Phase::Over, true, 7, toolkit::DropCopy}, // copy, move and link offered
        {Phase::Over, true, 2, toolkit::DropNone}, // move only
        {Phase::Over, true, 0, toolkit::DropNone},
        {Phase::Over, false, toolkit::DropCopy, toolkit::DropNone},
        {Phase::Enter, true, 7, 7},
        {Phase::Enter, false, 3, 3},
        {Phase::Leave, false, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << static_cast<int>(c.phase) << " files "
                                        << c.hasFiles << " effect " << c.effectIn);
        support::Harness h;
        toolkit::DragEvent drag;
        // A path that a drop would append, so the empty list at the end shows that dragging over
        // it adds nothing.
        drag.data = {c.hasFiles, {"/m/a.mp3"}};
        drag.effect = c.effectIn;
        drag.pointer = {toolkit::LeftButton, 0, 1, 2};
        drag.phase = c.phase;
        h.m().titleList.onDragOver(drag);
        EXPECT_EQ(drag.effect, c.effectOut);
        EXPECT_EQ(h.m().titleList.listCount(), 0);
    }
}

// A media file is accepted by name alone: apart from the folder, none of them is in h.files, and
// the rows still appear. An extension needs a dot or a path separator before it, so /m/mp3 is
// taken and a bare mp3 is not. Inside a list file, a line without a separator takes the title
// before it; for the first lines that is the list file's own extension, so song.mp3 is titled m3u
// when it comes from x.m3u.
TEST(FileDrop, AppendsMediaFilesAndListItemsInTheOrderOfTheDrop) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        Rows appended;
    };
    const std::vector<Case> cases = {
        {"extensions compared without case, titles keep it",
         {"C:\\Music\\Song.MP3", "/m/a.Mpeg", "/m/b.WAV", "/m/c.mid", "/m/d.avi", "/m/e.mpg",
          "/m/f.mp3"},
         {{"C:\\Music\\Song.MP3", "Song.MP3"},
          {"/m/a.Mpeg", "a.Mpeg"},
          {"/m/b.WAV", "b.WAV"},
          {"/m/c.mid", "c.mid"},
          {"/m/d.avi", "d.avi"},
          {"/m/e.mpg", "e.mpg"},
          {"/m/f.mp3", "f.mp3"}}},
        {"other extensions are ignored",
         {"C:\\Music\\song.midi", "C:\\Music\\song.wma", "C:\\Lists\\x.m3u8", "/m/a.mp3.txt",
          "/m/noext", "/m/x.mp", "mp3", ""},
         {}},
        {"a name that is an extension, or ends in one after a dot",
         {"C:\\Music\\wav", "/m/mp3", "/m/.avi"},
         {{"C:\\Music\\wav", "wav"}, {"/m/mp3", "mp3"}, {"/m/.avi", ".avi"}}},
        {"a folder named like a media file", {"/m/folder.mp3"}, {{"/m/folder.mp3", "folder.mp3"}}},
        {"a list file's items at its place",
         {"/m/1.mp3", "/m/2.wav", "/l/x.m3u", "/m/3.avi"},
         {{"/m/1.mp3", "1.mp3"},
          {"/m/2.wav", "2.wav"},
          {"song.mp3", "m3u"},
          {"next.mp3", "m3u"},
          {"/n/c.mp3", "c.mp3"},
          {"last.mp3", "c.mp3"},
          {"/m/3.avi", "3.avi"}}},
        {"the list file's own letter case titles its first lines",
         {"/l/X.M3U"},
         {{"song.mp3", "M3U"}, {"C:\\n\\d.mp3", "d.mp3"}}},
        {"the same list dropped twice gives its items twice",
         {"/l/short.m3u", "/l/short.m3u"},
         {{"/n/s.mp3", "s.mp3"}, {"/n/s.mp3", "s.mp3"}}},
        {"unreadable and vanished list files are skipped",
         {"/m/1.mp3", "/l/locked.m3u", "/l/gone.m3u", "/m/2.mp3"},
         {{"/m/1.mp3", "1.mp3"}, {"/m/2.mp3", "2.mp3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::Harness h;
        // With a track playing, the drop only appends. On an idle player it would go on to play a
        // row, and a path missing from h.files would then lose its row with an error box.
        h.player.setState(player::PlayState::Playing);
        h.rows({{"/old/keep.mp3", "keep.mp3"}});
        // Mixes the line ends: CR LF, an empty line, LF and CR. That makes four items, and
        // last.mp3 is titled c.mp3 because /n/c.mp3 came just before it.
        h.files.files["/l/x.m3u"] = "song.mp3\r\n\r\nnext.mp3\n/n/c.mp3\rlast.mp3";
        h.files.files["/l/X.M3U"] = "song.mp3\r\nC:\\n\\d.mp3\r\n";
        h.files.files["/l/short.m3u"] = "/n/s.mp3\r\n";
        h.files.files["/l/locked.m3u"] = "/n/never.mp3\r\n";
        h.files.unreadable["/l/locked.m3u"] = true;
        h.files.files["/m/folder.mp3"] = "";
        h.files.folders["/m/folder.mp3"] = true;
        // Marks the title holder that the list commands share. The titles of a drop neither start
        // from it nor change it, even when the drop reads list files.
        h.m().state.carriedTitle = "carriedTitle";
        drop(h, c.files);
        Rows expected = {{"/old/keep.mp3", "keep.mp3"}};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(rowsOf(h), expected);
        EXPECT_EQ(h.m().state.playlistModified, c.appended.empty() ? 0 : 1);
        EXPECT_EQ(h.m().state.carriedTitle, "carriedTitle");
        EXPECT_EQ(h.m().titleList.listIndex(), -1);
        EXPECT_EQ(h.m().advanceQueue.requests(), 0);
        EXPECT_TRUE(h.desktop.boxes.empty());
        EXPECT_FALSE(h.desktop.ended);
    }
}

// With the file flag set, two list files of nothing but empty lines give no items. With it
// cleared, the names lead to no rows, not even /m/a.mp3, which would otherwise be appended.
TEST(FileDrop, AListFileWithoutItemsOrADropWithoutFilesAppendsNothing) {
    for (bool hasFiles : {true, false}) {
        SCOPED_TRACE(hasFiles);
        support::Harness h;
        h.player.setState(player::PlayState::Playing);
        h.files.files["/l/empty.m3u"] = "\r\n\r\n";
        drop(h, {"/l/empty.m3u", hasFiles ? "/l/empty.m3u" : "/m/a.mp3"}, hasFiles);
        EXPECT_EQ(h.m().titleList.listCount(), 0);
        EXPECT_EQ(h.m().pathList.listCount(), 0);
        EXPECT_FALSE(h.m().state.playlistModified);
    }
}

TEST(FileDrop, AListFileThatFailsWhileReadKeepsItsFirstItemsAndTheDropGoesOn) {
    support::Harness h;
    h.player.setState(player::PlayState::Playing);
    h.files.files["/l/a.m3u"] = "/n/1.mp3\r\n\r\n/n/2.mp3\r\n/n/3.mp3\r\n";
    // The limit counts lines, empty ones too: /n/1.mp3, the empty line and /n/2.mp3 are read, and
    // the fourth read fails. So /n/3.mp3 is lost, the two items stay, and /m/4.mp3 is still
    // appended after them.
    h.files.readFailsAfter["/l/a.m3u"] = 3;
    drop(h, {"/m/0.mp3", "/l/a.m3u", "/m/4.mp3"});
    EXPECT_EQ(rowsOf(h), (Rows{{"/m/0.mp3", "0.mp3"},
                               {"/n/1.mp3", "1.mp3"},
                               {"/n/2.mp3", "2.mp3"},
                               {"/m/4.mp3", "4.mp3"}}));
    EXPECT_TRUE(h.m().state.playlistModified);
}

// Files dropped on the list and files opened with the program (its command line, a second
// start, the media controls) are appended alike, after the rows already there. A drop starts
// playback, through the advance step, only when nothing is open in the player; what the user
// opens plays at once whatever the player does, and every request pending before (start-up's
// among them) is served by it, so that the next tick does not move on.
TEST(FileArrival, ADropStartsAnIdlePlayerAndWhatIsOpenedPlaysAtOnce) {
    using Arrival = void (*)(support::Harness&, const std::vector<std::string>&);
    const struct {
        const char* name;
        Arrival arrive;
        bool startsAlways;
    } arrivals[] = {
        {"drop", [](support::Harness& h, const std::vector<std::string>& paths) { drop(h, paths); },
         false},
        {"open with",
         [](support::Harness& h, const std::vector<std::string>& paths) {
             playlist::openWith(h.m(), paths);
         },
         true},
    };
    const struct {
        const char* name;
        player::PlayState state;
    } states[] = {
        {"nothing open", player::PlayState::NothingOpen},
        {"playing", player::PlayState::Playing},
        {"paused", player::PlayState::Paused},
        {"stopped at an end", player::PlayState::Stopped},
    };
    for (const auto& arrival : arrivals) {
        for (const auto& c : states) {
            SCOPED_TRACE(::testing::Message() << arrival.name << ", " << c.name);
            support::Harness h;
            // Random order would make the row picked by the advance step unpredictable; in list
            // order it is row 0 when nothing is selected.
            h.m().randomPlayItem.setChecked(false);
            // Opening a path with no entry in h.files fails and removes its row, so all three are
            // given one to keep the count at 3.
            for (const char* path : {"/m/kept.mp3", "/m/a.mp3", "/m/b.mp3"})
                h.files.files[path] = "";
            h.rows({{"/m/kept.mp3", "kept.mp3"}});
            h.player.setState(c.state);
            // Start-up's pending request, as the geometry step leaves it.
            h.m().advanceQueue.restore(
                {.lastAdvancedRow = 0,
                 .advanceRequests = window::AdvanceQueue::afterFirstGeometry});
            arrival.arrive(h, {"/m/a.mp3", "/m/b.mp3"});
            EXPECT_EQ(h.m().titleList.listCount(), 3);
            // Five of the eight runs start playback: the four made by openWith and the drop with
            // nothing open.
            const bool starts = arrival.startsAlways || c.state == player::PlayState::NothingOpen;
            if (starts && arrival.startsAlways) {
                // The first file opened, not the first row of the list.
                EXPECT_EQ(h.player.fileName(), "/m/a.mp3");
                EXPECT_EQ(h.m().titleList.listIndex(), 1);
                EXPECT_EQ(h.m().pathList.listIndex(), 1);
                EXPECT_EQ(h.m().advanceQueue.counters(),
                          (window::AdvanceCounters{.lastAdvancedRow = 1, .advanceRequests = 1}));
            } else if (starts) {
                // The advance step's row after the selection (none): the list's first.
                EXPECT_EQ(h.player.fileName(), "/m/kept.mp3");
                EXPECT_EQ(h.m().titleList.listIndex(), 0);
                EXPECT_FALSE(h.m().advanceQueue.due());
            } else {
                EXPECT_EQ(h.player.opens(), 0);
                EXPECT_EQ(h.m().titleList.listIndex(), -1);
                EXPECT_EQ(h.m().advanceQueue.requests(), window::AdvanceQueue::afterFirstGeometry);
            }
        }
    }
}

// Both names are refused, yet the drop still raises a request because nothing is open in the
// player. With no row to advance to, the request stays at 1 and no error box shows.
TEST(FileDrop, AnIgnoredDropOnAnEmptyIdlePlaylistLeavesTheRequestPending) {
    support::Harness h;
    h.m().randomPlayItem.setChecked(false);
    drop(h, {"/m/a.txt", "/m/b.wma"});
    EXPECT_EQ(h.m().titleList.listCount(), 0);
    EXPECT_EQ(h.m().titleList.listIndex(), -1);
    EXPECT_FALSE(h.m().state.playlistModified);
    // The advance in list order fails on the empty list; the raised request waits for the poll
    // loop.
    EXPECT_EQ(h.m().advanceQueue.requests(), 1);
    EXPECT_EQ(h.m().advanceQueue.lastAdvancedRow(), 0);
    EXPECT_FALSE(h.desktop.ended);
    EXPECT_TRUE(h.desktop.boxes.empty());
}

// The track a drop starts on an idle player can fail like any other: its box shows, its row goes,
// and the next dropped row plays.
TEST(FileDrop, AFirstDroppedFileThatCannotPlayGivesWayToTheNext) {
    support::Harness h;
    h.m().randomPlayItem.setChecked(false);
    // Only the second path exists. The drop appends both rows and the advance opens row 0, which
    // fails: the box shows, the row is removed, b.mp3 moves up to row 0 and is opened, all before
    // dropFiles returns.
    h.files.files["/m/b.mp3"] = "";
    toolkit::DragEvent drop;
    drop.data = {true, {"/m/a.mp3", "/m/b.mp3"}};
    playlist::dropFiles(h.m(), drop);
    ASSERT_EQ(h.desktop.boxes.size(), 1u);
    EXPECT_EQ(h.desktop.boxes[0].text, "ファイルが存在しないか不正なファイルです");
    EXPECT_EQ(rowsOf(h), (Rows{{"/m/b.mp3", "b.mp3"}}));
    EXPECT_EQ(h.player.fileName(), "/m/b.mp3");
    EXPECT_EQ(h.player.playState(), player::PlayState::Playing);
    EXPECT_FALSE(h.m().advanceQueue.due());
}
