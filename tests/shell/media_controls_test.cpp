/*
 * Checks the functions through which the desktop's media controls and the keyboard's media keys
 * steer the player, and how an opened URI becomes local files. Player tests often start from
 * Paused, a harness with a known track at a known position, then call a control function and
 * compare the player, the selected row and the growth of the advance queue's request count. The
 * controls count positions in microseconds, while the player is given seconds to seek and
 * milliseconds for a length. Going to the next track shows here as one more request, with the old
 * track still open.
 */
#include "shell/media_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using player::PlayState;
using shell::SeekOutcome;

// One second in the controls' unit, so the track of 30000 ms ends at 30 * second.
constexpr std::int64_t second = 1'000'000;

// One 30-second track, paused at 2 seconds, in the first row of two.
struct Paused : support::Harness {
    Paused() {
        // The length has to be scripted before a row is selected, because selecting opens the
        // track.
        player.defaultScript.durationMs = 30000;
        for (const char* path : {"/music/a.wav", "/music/b.wav"})
            files.files[path] = "";
        rows({{"/music/a.wav", "a.wav"}, {"/music/b.wav", "b.wav"}});
        // Selecting the row runs the list's click handler, which starts the track; pausing and
        // seeking work only after that.
        m().titleList.setListIndex(0);
        player.pause();
        player.seek(2);
    }
};

TEST(MediaControls, SeekingMovesWithinTheTrackAndPastTheEndIsTheNextTrack) {
    struct Case {
        const char* name;
        std::function<SeekOutcome(window::MainWindow&)> call;
        SeekOutcome outcome;
        std::int64_t position;
        // Requests added by the call, not the total in the queue.
        int nextRequests;
    };
    // Offsets count from 2 seconds. 28 more reaches 30, which is still on the track, while 40 goes
    // past it, so the position stays at 2 and one request is added. Going back too far stops at 0.
    // A set position follows another rule: outside 0 to 30 seconds it is ignored, with neither a
    // move nor a request.
    const std::vector<Case> cases = {
        {"seek forward", [](auto& m) { return shell::seekFromControls(m, 10 * second); },
         SeekOutcome::Moved, 12 * second, 0},
        {"seek back past the start stops at it",
         [](auto& m) { return shell::seekFromControls(m, -100 * second); }, SeekOutcome::Moved, 0,
         0},
        {"seek to the very end", [](auto& m) { return shell::seekFromControls(m, 28 * second); },
         SeekOutcome::Moved, 30 * second, 0},
        {"seek past the end asks for the next track",
         [](auto& m) { return shell::seekFromControls(m, 40 * second); }, SeekOutcome::NextTrack,
         2 * second, 1},
        {"seek by the largest offset is the next track",
         [](auto& m) {
             // Adding this offset to a position of 2 seconds would overflow a signed 64-bit
             // number, which is undefined behaviour, so the end has to be recognised without
             // relying on that sum.
             return shell::seekFromControls(m, std::numeric_limits<std::int64_t>::max());
         },
         SeekOutcome::NextTrack, 2 * second, 1},
        {"seek by the smallest offset is the start",
         [](auto& m) {
             // The sum with the position still fits here, but it lies far below zero and is held
             // at the start.
             return shell::seekFromControls(m, std::numeric_limits<std::int64_t>::min());
         },
         SeekOutcome::Moved, 0, 0},
        {"set a position on the track",
         [](auto& m) { return shell::setPositionFromControls(m, 20 * second); }, SeekOutcome::Moved,
         20 * second, 0},
        {"set a position beyond the length",
         [](auto& m) { return shell::setPositionFromControls(m, 31 * second); },
         SeekOutcome::Nothing, 2 * second, 0},
        {"set a position before the start",
         [](auto& m) { return shell::setPositionFromControls(m, -1); }, SeekOutcome::Nothing,
         2 * second, 0},
        {"set the largest position",
         [](auto& m) {
             // As an offset this value asks for the next track; as a position it is simply off the
             // track and changes nothing.
             return shell::setPositionFromControls(m, std::numeric_limits<std::int64_t>::max());
         },
         SeekOutcome::Nothing, 2 * second, 0},
        {"set the smallest position",
         [](auto& m) {
             return shell::setPositionFromControls(m, std::numeric_limits<std::int64_t>::min());
         },
         SeekOutcome::Nothing, 2 * second, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paused h;
        // Counted after the setup, so that only what the call itself adds is compared.
        const int requests = h.m().advanceQueue.requests();
        EXPECT_EQ(c.call(h.m()), c.outcome);
        // Even the NextTrack outcome leaves the first track open, as the request is only queued.
        EXPECT_EQ(h.player.fileName(), "/music/a.wav");
        EXPECT_EQ(shell::controlsPosition(h.m()), c.position);
        EXPECT_EQ(h.m().advanceQueue.requests() - requests, c.nextRequests);
    }
}

TEST(MediaControls, WhatCannotSeekIsNotMovedAndPositionsAreZeroUnlessATrackPlaysOrIsPaused) {
    const struct {
        const char* name;
        std::function<void(Paused&)> setUp;
        bool canSeek;
        std::int64_t position;
    } cases[] = {
        {"paused", [](Paused&) {}, true, 2 * second},
        {"a track that cannot seek",
         [](Paused& h) {
             // The script must be in place before the selection below opens the file. The new
             // track starts at 0, hence the expected position.
             h.player.script("/music/b.wav", {.durationMs = 30000, .seekable = false});
             h.m().titleList.setListIndex(1);
         },
         false, 0},
        {"stopped", [](Paused& h) { h.player.stop(); }, false, 0},
        {"nothing open",
         [](Paused& h) {
             // A failed open replaces the paused track with nothing, so neither its position nor
             // its ability to seek may linger.
             player::FakePlayer::Script broken;
             broken.opens = false;
             h.player.script("/music/b.wav", broken);
             h.player.open("/music/b.wav");
         },
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paused h;
        c.setUp(h);
        EXPECT_EQ(shell::controlsCanSeek(h.m()), c.canSeek);
        EXPECT_EQ(shell::controlsPosition(h.m()), c.position);
        // Drops the calls made by the setup, so that what is recorded from here on comes from the
        // two seeks.
        h.player.calls.clear();
        // One second suits both calls: as an offset it leads from 2 to 3 seconds, as a position to
        // 1, and both lie on the track.
        const SeekOutcome expected = c.canSeek ? SeekOutcome::Moved : SeekOutcome::Nothing;
        EXPECT_EQ(shell::seekFromControls(h.m(), second), expected);
        EXPECT_EQ(shell::setPositionFromControls(h.m(), second), expected);
        // A refused seek must not reach the player at all.
        EXPECT_EQ(h.player.calls.empty(), !c.canSeek);
    }
}

TEST(MediaControls, PlayPauseStopAndNextAreTheBarsTheSpaceKeysAndTheNextCommands) {
    Paused h;
    auto& m = h.m();
    // Each call starts from the state the one before it left, so the order of these steps matters.
    // The combined call toggles, while play and pause each lead to one fixed state.
    shell::playPauseFromControls(m);
    EXPECT_EQ(h.player.playState(), PlayState::Playing);
    shell::playPauseFromControls(m);
    EXPECT_EQ(h.player.playState(), PlayState::Paused);
    shell::playFromControls(m);
    EXPECT_EQ(h.player.playState(), PlayState::Playing);
    shell::pauseFromControls(m);
    EXPECT_EQ(h.player.playState(), PlayState::Paused);
    shell::stopFromControls(m);
    EXPECT_EQ(h.player.playState(), PlayState::Stopped);
    // A stopped track plays again from its start.
    shell::playPauseFromControls(m);
    EXPECT_EQ(h.player.playState(), PlayState::Playing);
    EXPECT_EQ(shell::controlsPosition(m), 0);
    const int requests = m.advanceQueue.requests();
    shell::nextFromControls(m);
    EXPECT_EQ(m.advanceQueue.requests(), requests + 1);
}

TEST(MediaControls, VolumeIsTheControlBarsAndShuffleTheRandomPlayItem) {
    Paused h;
    auto& m = h.m();
    // The controls give 0 to 1 and the bar holds 0 to 100, with values outside held at the ends:
    // 1.7 becomes 100 and -0.2 becomes 0. The rows share one player, so NaN must follow 0.333 to
    // show that it leaves the 33 as it was.
    const struct {
        double put;
        int bar;
    } puts[] = {{0.5, 50},
                {1.7, 100},
                {-0.2, 0},
                {0.333, 33},
                {std::numeric_limits<double>::quiet_NaN(), 33}};
    for (const auto& p : puts) {
        shell::setVolumeFromControls(m, p.put);
        EXPECT_EQ(h.player.volume(), p.bar) << p.put;
    }
    h.player.setVolume(30); // moved on the bar
    EXPECT_DOUBLE_EQ(shell::controlsVolume(m), 0.3);

    // Random play is on from the start, and the toggle counts below depend on that.
    ASSERT_TRUE(shell::controlsShuffle(m));
    int toggles = 0;
    m.onRandomPlayChanged = [&] { ++toggles; };
    shell::setShuffleFromControls(m, false);
    EXPECT_FALSE(m.randomPlayItem.checked());
    // The stored flag has the opposite sense: 1 means that random play is off.
    EXPECT_EQ(m.state.storedFlags.randomOff, 1);
    shell::setShuffleFromControls(m, false); // already off: the item is not clicked again
    EXPECT_EQ(toggles, 1);
    shell::setShuffleFromControls(m, true);
    EXPECT_TRUE(shell::controlsShuffle(m));
    EXPECT_EQ(m.state.storedFlags.randomOff, 0);
    EXPECT_EQ(toggles, 2);
}

TEST(MediaControls, RaiseBringsAWindowInTheTrayBackAsTheTraysShowDoes) {
    support::Harness h;
    auto& m = h.m();
    // This differs from the window's present state, so a raise that wrongly applied it to a shown
    // window would be noticed.
    m.state.windowStateToRestore = toolkit::WindowState::Maximized;
    shell::raiseFromControls(m);
    EXPECT_EQ(m.mainForm.windowState(), toolkit::WindowState::Normal) << "a shown window stays";
    // The click hides the window and leaves the state to restore as it is, so the next raise shows
    // the window maximized.
    m.trayShowHideItem.click();
    ASSERT_FALSE(m.mainForm.visible());
    shell::raiseFromControls(m);
    EXPECT_TRUE(m.mainForm.visible());
    EXPECT_EQ(m.mainForm.windowState(), toolkit::WindowState::Maximized);
}

// The keyboard's media keys do what the desktop's media controls ask, in the main window and in
// full screen alike.
TEST(MediaControls, TheMediaKeysActAsTheMediaControls) {
    using toolkit::Key;
    struct Case {
        const char* name;
        PlayState before;
        toolkit::KeyPress key;
        // Whether the key counts as taken, which can be true without any effect: a repeated press
        // is used up but changes nothing.
        bool used;
        PlayState after;
        int nextRequests;
        int selectedRow;
    };
    // MediaPlay toggles, so it pauses a playing track, while MediaPause only ever pauses and does
    // nothing the second time. Repeats of a held key have to be ignored, or holding MediaPlay
    // would switch back and forth. A modified key is left to others, but a focused control that
    // uses the key does not keep it. Previous from row 0 of two rows leads to row 1 and starts it,
    // even from a pause.
    const std::vector<Case> cases = {
        {"play pauses what plays",
         PlayState::Playing,
         {.key = Key::MediaPlay},
         true,
         PlayState::Paused,
         0,
         0},
        {"play plays what is paused",
         PlayState::Paused,
         {.key = Key::MediaPlay},
         true,
         PlayState::Playing,
         0,
         0},
        {"pause pauses",
         PlayState::Playing,
         {.key = Key::MediaPause},
         true,
         PlayState::Paused,
         0,
         0},
        {"pause leaves a pause as it is",
         PlayState::Paused,
         {.key = Key::MediaPause},
         true,
         PlayState::Paused,
         0,
         0},
        {"stop stops", PlayState::Playing, {.key = Key::MediaStop}, true, PlayState::Stopped, 0, 0},
        {"next asks for the next track",
         PlayState::Playing,
         {.key = Key::MediaNext},
         true,
         PlayState::Playing,
         1,
         0},
        {"previous starts the row above, the first wrapping to the last",
         PlayState::Paused,
         {.key = Key::MediaPrevious},
         true,
         PlayState::Playing,
         0,
         1},
        {"a held key acts once",
         PlayState::Playing,
         {.key = Key::MediaPlay, .repeated = true},
         true,
         PlayState::Playing,
         0,
         0},
        {"with Ctrl the key is left alone",
         PlayState::Playing,
         {.key = Key::MediaStop, .modified = true},
         false,
         PlayState::Playing,
         0,
         0},
        {"a focused button does not take them",
         PlayState::Playing,
         {.key = Key::MediaPause, .focusUsesIt = true},
         true,
         PlayState::Paused,
         0,
         0},
    };
    for (const Case& c : cases) {
        for (const bool fullScreen : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fullScreen ? " (full screen)" : ""));
            Paused h;
            // Replaces the pause of the setup with the case's own state; the selected row stays 0.
            h.player.setState(c.before);
            const int requests = h.m().advanceQueue.requests();
            const bool used = fullScreen ? shell::answerFullScreenKey(h.m(), c.key)
                                         : shell::answerMediaKey(h.m(), c.key);
            EXPECT_EQ(used, c.used);
            EXPECT_EQ(h.player.playState(), c.after);
            EXPECT_EQ(h.m().advanceQueue.requests() - requests, c.nextRequests);
            EXPECT_EQ(h.m().playlist.selectedRow(), c.selectedRow);
        }
    }
    Paused h;
    // Space belongs to the player's own keys, which the main form handles, so this function has to
    // decline it and leave the track paused.
    EXPECT_FALSE(shell::answerMediaKey(h.m(), {.key = Key::Space}));
    EXPECT_EQ(h.player.playState(), PlayState::Paused);
}

// The main window's keys go through the form: the media keys beside the player's own.
TEST(MediaControls, TheMainWindowHandsTheMediaKeysOn) {
    Paused h;
    // The first key resumes the paused track and the second pauses it again, so each must have
    // reached the player.
    EXPECT_TRUE(h.m().mainForm.userKeyDown({.key = toolkit::Key::MediaPlay}));
    EXPECT_EQ(h.player.playState(), PlayState::Playing);
    EXPECT_TRUE(h.m().mainForm.userKeyDown({.key = toolkit::Key::Space}));
    EXPECT_EQ(h.player.playState(), PlayState::Paused);
}

// Previous goes up the list in list order whatever the play order, wrapping from the first row to
// the last; a click's start, with its failure path, starts it.
TEST(MediaControls, PreviousStartsTheRowAboveInListOrder) {
    struct Case {
        const char* name;
        int selected; // -1 for none
        bool random;
        int started;
    };
    // Row 0 and no selection both lead to the last row, 2, where plain subtraction would give -1
    // and -2. With random play on, row 2 still leads to row 1.
    const std::vector<Case> cases = {
        {"the row above", 2, false, 1},
        {"the first wraps to the last", 0, false, 2},
        {"no selection gives the last", -1, false, 2},
        {"in list order also at random", 2, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::Harness h;
        for (const char* path : {"/music/a.wav", "/music/b.wav", "/music/c.wav"})
            h.files.files[path] = "";
        h.rows({{"/music/a.wav", "a.wav"}, {"/music/b.wav", "b.wav"}, {"/music/c.wav", "c.wav"}});
        h.m().randomPlayItem.setChecked(c.random);
        // Without a selection no track has been started, so previous has to work from an idle
        // player as well.
        if (c.selected >= 0)
            h.m().titleList.setListIndex(c.selected);
        // Taken after the setup and compared whole: previous starts its row directly and must not
        // go through the queue.
        const window::AdvanceCounters counters = h.m().advanceQueue.counters();
        shell::previousFromControls(h.m());
        EXPECT_EQ(h.m().playlist.selectedRow(), c.started);
        EXPECT_EQ(h.player.fileName(), h.m().playlist.path(c.started));
        EXPECT_EQ(h.player.playState(), PlayState::Playing);
        EXPECT_EQ(h.m().advanceQueue.counters(), counters) << "no advance is asked for";
    }
    // An empty list has no last row to wrap to, so nothing may be opened.
    support::Harness empty;
    shell::previousFromControls(empty.m());
    EXPECT_EQ(empty.player.opens(), 0);
}

// What OpenUri takes, by the command line's rules for one argument, and why it refuses the rest.
TEST(MediaControls, AnOpenedUriStandsForLocalFilesOfTheKindsTakenOnly) {
    // Here a folder gives only files of the kinds taken: album loses cover.jpg, whereas the
    // command line would pass it on to the drop. A folder with nothing usable is refused, whether
    // it is empty or holds only a picture.
    const std::map<std::string, std::vector<std::string>> folders = {
        {"/music/album", {"b.mp3", "a.mp3", ".hidden.mp3", "cover.jpg"}},
        {"/music/pictures", {"cover.jpg"}},
        {"/music/empty", {}}};
    // A path not in the map keeps the default kind, which stands for no folder, and is judged as a
    // file.
    const shell::FolderLister lister = [&folders](const std::string& path) {
        shell::FolderListing out;
        if (const auto it = folders.find(path); it != folders.end()) {
            out.kind = shell::FolderListing::Kind::Listed;
            out.files = it->second;
        }
        return out;
    };
    using Paths = std::vector<std::string>;
    const std::string noUri = "pelumo opens file: URIs only";
    const std::string notTaken = "pelumo takes wav, mid, mp3, mpg, avi, mpeg and m3u files";
    const std::string nothingIn =
        "nothing in it is of a kind pelumo takes (wav, mid, mp3, mpg, avi, mpeg and m3u)";
    struct Case {
        std::string uri;
        Paths paths;
        std::string refusal;
    };
    // Only file: URIs are accepted, so even the plain path /music/new.mp3 is refused, though the
    // command line would take it. In each case there are either paths or a refusal, not both.
    const std::vector<Case> cases = {
        {"file:///music/new%20song.mp3", {"/music/new song.mp3"}, ""},
        {"FILE:///music/x.mp3", {"/music/x.mp3"}, ""},
        {"file://localhost/music/new%20song.mp3", {"/music/new song.mp3"}, ""},
        {"file:///music/list.M3U", {"/music/list.M3U"}, ""},
        {"file:///music/album", {"/music/album/a.mp3", "/music/album/b.mp3"}, ""},
        {"file:///music/./sub/../x.mp3?q#f", {"/music/x.mp3"}, ""},
        {"file:///music/song.flac", {}, notTaken},
        {"file:///music/clip.mp4", {}, notTaken},
        // The drop's reading: the text after the last separator or dot.
        {"file:///music/mp3", {"/music/mp3"}, ""},
        {"file:///music/a.mp3.part", {}, notTaken},
        {"file:///music/pictures", {}, nothingIn},
        {"file:///music/empty", {}, nothingIn},
        {"file://otherhost/music/new.mp3", {}, "the file is on another computer"},
        {"file:relative.mp3", {}, "a file URL names an absolute path"},
        {"file:///music/%00.mp3", {}, "the URL does not name a file"},
        {"http://example.org/new.mp3", {}, noUri},
        {"smb://server/share/new.mp3", {}, noUri},
        {"/music/new.mp3", {}, noUri},
        {"new.mp3", {}, noUri},
        {"", {}, noUri},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        // The current folder passed here must not rescue a relative name: file:relative.mp3 is
        // refused and not joined to /home/u.
        const shell::Operand operand = shell::operandOfUri(c.uri, "/home/u", lister);
        EXPECT_EQ(operand.paths, c.paths);
        EXPECT_EQ(operand.refusal, c.refusal);
    }
}

} // namespace
