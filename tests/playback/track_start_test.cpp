#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "playback/track_start.h"
#include "playback_fixture.h"

namespace {

using playback_test::Playback;

// Says that the file does not exist or is not valid; the same text serves for each kind of failure
// tested below.
const char* const failureText = "ファイルが存在しないか不正なファイルです";

// Records the window state each resize event saw.
struct ResizeLog {
    // The values are copied before the program's own resize handler runs, so they show what that
    // handler was given.
    struct Seen {
        int playerLayoutEnabled;
        double width, height;
    };
    std::vector<Seen> seen;
    // Wraps the handler already installed and passes each event on to it. The new handler keeps a
    // pointer to this log, so the log has to stay alive and in place while resize events can fire.
    explicit ResizeLog(window::MainWindow& m) {
        auto inner = m.mainForm.onResize;
        m.mainForm.onResize = [this, &m, inner] {
            seen.push_back({m.state.playerLayoutEnabled, m.mainForm.width(), m.mainForm.height()});
            inner();
        };
    }
};

TEST(TrackStart, AutoResizeFitsTheNormalWindowToThePlayerWithoutLayingItOut) {
    struct Case {
        bool listShown;
        double expectWidth;
    };
    // The media is 4800 wide. With the list shown the window becomes 4800 + 1800 - 130 = 6470;
    // without it, 4800 + 0 + 130 = 4930.
    for (const Case c : {Case{true, 4800 + 1800 - 130}, Case{false, 4800 + 0 + 130}}) {
        Playback h;
        auto& m = h.m();
        m.listPanelItem.setChecked(c.listShown);
        m.shared.listPanelWidth = c.listShown ? 1800 : 0;
        h.track("clip.avi");
        ResizeLog log(m);
        // Drops what was recorded during set-up, so that the exact comparison of calls below
        // covers this start alone.
        h.player.calls.clear();
        m.titleList.setListIndex(0);

        EXPECT_EQ(h.puts(), (std::vector<std::string>{"/media/clip.avi"}));
        EXPECT_EQ(m.pathList.listIndex(), 0);
        EXPECT_EQ(m.mainForm.width(), c.expectWidth);
        EXPECT_EQ(m.mainForm.height(), 3600 + 700);
        // Width first, then height, both while the layout is not ready: the player keeps the
        // size it took for the media.
        ASSERT_EQ(log.seen.size(), 2u);
        EXPECT_EQ(log.seen[0].width, c.expectWidth);
        EXPECT_EQ(log.seen[1].height, 4300);
        for (const auto& s : log.seen)
            EXPECT_EQ(s.playerLayoutEnabled, 0);
        // One placement follows the put. If the resize handler laid out the player as well, the
        // width of 4800 taken for the media could be lost.
        EXPECT_EQ(h.player.calls, (std::vector<std::string>{"put:/media/clip.avi", "place"}));
        EXPECT_EQ(h.player.width(), 4800);
        // The layout is switched on only after both resize events, so later resizes do reach the
        // player.
        EXPECT_TRUE(m.state.playerLayoutEnabled);
    }
}

// The screen's free area is 12000 x 9000 twips (800 x 600 pixels) and the window starts at
// 3000, 1500, 6000 x 5000. A video whose window fits is sized as without the area and stays
// where it is unless it now passes an edge; a larger one is scaled down to fit; a desktop that
// tells no area leaves the window at the video's size.
TEST(TrackStart, AutoResizeKeepsTheWindowInsideTheScreensFreeArea) {
    const toolkit::ScreenArea area{0, 0, 12000, 9000};
    const struct {
        const char* what;
        bool areaTold;
        double width, height; // the natural size with the 690 bar
        window::Extent player, window;
        window::Place place;
    } cases[] = {
        {"fits", true, 4800, 4290, {4800, 4290}, {6470, 4990}, {3000, 1500}},
        {"fits, moved back from the right edge",
         true,
         8000,
         4290,
         {8000, 4290},
         {9670, 4990},
         {2330, 1500}},
        // 1920 x 1080: the width leaves 12000 - 1670 = 10330 of the picture's 28800, a tighter
        // scale than the height's 7610 of 16200.
        {"1080p, scaled down and moved inside",
         true,
         28800,
         16890,
         {10330, 16200 * 10330 / 28800.0 + 690},
         {12000, 16200 * 10330 / 28800.0 + 1390},
         {0, 1500}},
        {"1080p where no area is told",
         false,
         28800,
         16890,
         {28800, 16890},
         {30470, 17590},
         {3000, 1500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Playback h;
        auto& m = h.m();
        m.mainForm.design(3000, 1500, 6000, 5000);
        if (c.areaTold)
            h.desktop.screenArea = area;
        player::FakePlayer::Script clip;
        clip.width = c.width;
        clip.height = c.height;
        h.player.script("/media/clip.avi", clip);
        h.track("clip.avi");
        m.titleList.setListIndex(0);
        EXPECT_DOUBLE_EQ(h.player.width(), c.player.width);
        EXPECT_DOUBLE_EQ(h.player.height(), c.player.height);
        EXPECT_DOUBLE_EQ(m.mainForm.width(), c.window.width);
        EXPECT_DOUBLE_EQ(m.mainForm.height(), c.window.height);
        EXPECT_DOUBLE_EQ(m.mainForm.left(), c.place.left);
        EXPECT_DOUBLE_EQ(m.mainForm.top(), c.place.top);
    }
}

TEST(TrackStart, AutoResizeOffFitsThePlayerToTheWindow) {
    Playback h;
    auto& m = h.m();
    m.autoResizeItem.setChecked(false);
    h.track("clip.avi");
    ResizeLog log(m);
    m.titleList.setListIndex(0);
    // The list panel's width and the margin are taken off whether the list is shown or not.
    EXPECT_EQ(h.player.width(), 6000 - 1800 - 130);
    // Here the window is the fixed side: the player gets 4070 by 4300 and no resize event fires.
    EXPECT_EQ(h.player.height(), 5000 - 700);
    EXPECT_EQ(m.mainForm.width(), 6000);
    EXPECT_EQ(m.mainForm.height(), 5000);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_TRUE(m.state.playerLayoutEnabled);
}

TEST(TrackStart, PlacementThatCannotBeDoneIsSkipped) {
    Playback h;
    auto& m = h.m();
    m.autoResizeItem.setChecked(false);
    // Too narrow for the list panel: 1000 - 1800 - 130 = -930. The height of 3000 still leaves a
    // valid 2300.
    m.mainForm.design(0, 0, 1000, 3000);
    h.track("clip.avi");
    m.titleList.setListIndex(0);
    // A negative player width is refused; the height is still fitted and the start goes on.
    EXPECT_EQ(h.player.width(), 4800);
    EXPECT_EQ(h.player.height(), 3000 - 700);
    EXPECT_TRUE(m.state.playerLayoutEnabled);
    // A refused placement is not a playback failure, so it raises no box, and the menu updates
    // after it still run.
    EXPECT_TRUE(h.desktop.boxes.empty());
    EXPECT_TRUE(m.controlBarItem.enabled());
}

// Outside the normal state the window must keep its size although auto-resize is on. A maximized
// window still has the player fitted into it; a minimized one leaves the player at its media size.
TEST(TrackStart, MinimizedOrMaximizedStartsDoNoMoreThanTheirShare) {
    for (const toolkit::WindowState state :
         {toolkit::WindowState::Minimized, toolkit::WindowState::Maximized}) {
        SCOPED_TRACE(static_cast<int>(state));
        Playback h;
        auto& m = h.m();
        h.track("song.mp3");
        m.mainForm.setWindowState(state);
        // Values that no layout here would produce, so that left and top show whether the start
        // moved the player.
        h.player.move(10, 8, 3000, 2000);
        const double panel = m.shared.listPanelWidth;
        h.player.calls.clear();
        // Created after the state change, so that only resize events caused by the start itself
        // are logged.
        ResizeLog log(m);
        m.titleList.setListIndex(0);

        EXPECT_EQ(h.puts(), (std::vector<std::string>{"/media/song.mp3"}));
        EXPECT_EQ(m.pathList.listIndex(), 0);
        EXPECT_TRUE(log.seen.empty());
        EXPECT_EQ(m.mainForm.width(), 6000);
        EXPECT_EQ(m.mainForm.height(), 5000);
        // Unlike a start in the normal state, this one leaves the layout switched off.
        EXPECT_FALSE(m.state.playerLayoutEnabled);
        EXPECT_EQ(h.player.left(), 10);
        EXPECT_EQ(h.player.top(), 8);
        if (state == toolkit::WindowState::Maximized) {
            // The margin taken off is 190 here, not the 130 of the normal state: 6000 - 1800 - 190
            // = 4010.
            EXPECT_EQ(h.player.width(), 6000 - panel - 190);
            EXPECT_EQ(h.player.height(), 5000 - 700);
        } else {
            EXPECT_EQ(h.player.width(), 4800); // the size taken for the media, nothing more
        }
        // The checks and the menu updates still happen.
        EXPECT_FALSE(m.fullScreenItem.enabled());
        EXPECT_FALSE(m.controlBarItem.enabled());
        EXPECT_TRUE(h.desktop.boxes.empty());
    }
}

TEST(TrackStart, UnplayableRowsAreReportedRemovedAndTheNextRowStarts) {
    struct Case {
        const char* name;
        std::function<void(Playback&, const std::string& path)> setup;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"missing", [](Playback& h, const std::string& p) { h.files.files.erase(p); }, true},
        {"folder", [](Playback& h, const std::string& p) { h.files.folders[p] = true; }, true},
        {"hidden", [](Playback& h, const std::string& p) { h.files.hidden[p] = true; }, true},
        {"corrupt",
         [](Playback& h, const std::string& p) {
             player::FakePlayer::Script s;
             s.opens = false;
             h.player.script(p, s);
         },
         true},
        // A path that cannot be searched counts as a missing file.
        {"probe fails", [](Playback& h, const std::string& p) { h.files.badPath[p] = true; }, true},
        {"good", [](Playback&, const std::string&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Playback h;
        auto& m = h.m();
        h.sequential();
        h.track("first.avi");
        h.track("next.avi");
        c.setup(h, "/media/first.avi");
        std::vector<std::string> titlesWhileOpen;
        h.desktop.boxAnswers.push_back({toolkit::MsgAnswer::Ok, [&] {
                                            titlesWhileOpen = h.titles();
                                            h.files.badPath.clear();
                                        }});
        m.titleList.setListIndex(0);

        if (!c.fails) {
            EXPECT_TRUE(h.desktop.boxes.empty());
            EXPECT_EQ(h.titles().size(), 2u);
            EXPECT_FALSE(m.state.playlistModified);
            EXPECT_EQ(h.player.fileName(), "/media/first.avi");
            continue;
        }
        ASSERT_EQ(h.desktop.boxes.size(), 1u);
        const auto& box = h.desktop.boxes[0];
        EXPECT_EQ(box.text, failureText);
        EXPECT_EQ(box.title, "エラー");
        EXPECT_EQ(box.icon, toolkit::MsgIcon::Error);
        EXPECT_EQ(box.buttons, toolkit::MsgButtons::Ok);
        // The row is still there while the box is open, and gone from both lists after it.
        EXPECT_EQ(titlesWhileOpen, (std::vector<std::string>{"first.avi", "next.avi"}));
        EXPECT_EQ(h.titles(), (std::vector<std::string>{"next.avi"}));
        EXPECT_EQ(h.paths(), (std::vector<std::string>{"/media/next.avi"}));
        EXPECT_TRUE(m.state.playlistModified);
        // No row was selected after the removal, so the first row followed.
        EXPECT_EQ(h.player.fileName(), "/media/next.avi");
        EXPECT_EQ(m.titleList.listIndex(), 0);
        EXPECT_EQ(m.pathList.listIndex(), 0);
        EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), 0);
        EXPECT_EQ(m.advanceQueue.requests(), 0);
    }
}

TEST(TrackStart, ExtensionDecidesFullScreenAndControlBar) {
    struct Case {
        const char* title;
        bool audio, video;
    };
    // The text after the last dot decides, in either case of letters. So "a.b.avi" is video,
    // "x.mp3.txt" is neither, and "mp3" without a dot has no extension.
    const std::vector<Case> cases = {
        {"a.wav", true, false},      {"b.MID", true, false},    {"c.Mp3", true, false},
        {"d.mpg", false, true},      {"e.AVI", false, true},    {"f.MPEG", false, true},
        {"a.b.avi", false, true},    {"noext", false, false},   {"trail.", false, false},
        {"x.mp3.txt", false, false}, {"y.mpeg4", false, false}, {"mp3", false, false},
    };
    for (const auto& c : cases) {
        for (const bool autoResize : {true, false}) {
            SCOPED_TRACE(std::string(c.title) + (autoResize ? " auto-resize" : " fixed"));
            Playback h;
            auto& m = h.m();
            m.autoResizeItem.setChecked(autoResize);
            h.track(c.title);
            // Start from the opposite of what the start must leave.
            m.fullScreenItem.setEnabled(c.audio);
            // Without a picture the control bar is all there is to show, so with auto-resize
            // anything not known as video forces it on and locks its menu item. "noext" is forced
            // in the same way as "a.wav".
            const bool barForced = autoResize && !c.video;
            m.controlBarItem.setEnabled(barForced);
            h.player.calls.clear();
            m.titleList.setListIndex(0);

            EXPECT_EQ(m.fullScreenItem.enabled(), !c.audio);
            EXPECT_EQ(m.controlBarItem.enabled(), !barForced);
            EXPECT_TRUE(m.controlBarItem.checked());
            // The player's call log tells whether the bar was really switched on, which the check
            // mark alone would not show.
            const bool toggled = std::find(h.player.calls.begin(), h.player.calls.end(),
                                           "controls:1") != h.player.calls.end();
            EXPECT_EQ(toggled, barForced);
            if (barForced) {
                // The show branch of the toggle ran in the normal state.
                EXPECT_EQ(m.state.storedFlags.controlBarHidden, 0);
                EXPECT_FALSE(m.state.controlBarHidden);
                // The window must be fitted again after the bar is shown, with the usual 700 above
                // the player's height.
                EXPECT_EQ(m.mainForm.height(), h.player.height() + 700);
            }
        }
    }
}

// While the window is always on top, a start may disable full screen but not enable it: "v.avi"
// leaves a disabled item disabled, where it would otherwise be enabled, and "s.mp3" still disables
// it.
TEST(TrackStart, AlwaysOnTopKeepsFullScreenAsItWas) {
    struct Case {
        const char* title;
        bool fullBefore, fullAfter;
    };
    for (const Case c : {Case{"v.avi", false, false}, Case{"v.avi", true, true},
                         Case{"s.mp3", true, false}, Case{"noext", false, false}}) {
        SCOPED_TRACE(c.title);
        Playback h;
        auto& m = h.m();
        m.alwaysOnTopItem.setChecked(true);
        m.fullScreenItem.setEnabled(c.fullBefore);
        h.track(c.title);
        m.titleList.setListIndex(0);
        EXPECT_EQ(m.fullScreenItem.enabled(), c.fullAfter);
    }
}

// The list fires its click even when the index does not change, and the start must not treat that
// as already done.
TEST(TrackStart, SelectingTheSelectedRowStartsItAgain) {
    Playback h;
    h.track("only.avi");
    h.m().titleList.setListIndex(0);
    h.m().titleList.setListIndex(0);
    EXPECT_EQ(h.player.opens(), 2);
}

TEST(TrackStart, TickDuringTheBoxDoesNotMisleadTheRemoval) {
    Playback h;
    auto& m = h.m();
    h.sequential();
    for (const char* t : {"a.avi", "b.avi", "c.avi", "d.avi"})
        h.track(t, t[0] != 'a');
    // While a's box is open, a tick serves the pending request and starts b.
    h.desktop.boxAnswers.push_back({toolkit::MsgAnswer::Ok, [&] { h.clock.tick(); }});
    m.advanceQueue.raise();
    playback::serveAdvanceRequest(m);

    EXPECT_EQ(h.puts(), (std::vector<std::string>{"/media/a.avi", "/media/b.avi", "/media/c.avi"}));
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"b.avi", "c.avi", "d.avi"}));
    EXPECT_EQ(h.paths(),
              (std::vector<std::string>{"/media/b.avi", "/media/c.avi", "/media/d.avi"}));
    // The next track follows the selection as it stood when the box closed (b).
    EXPECT_EQ(m.titleList.text(), "c.avi");
    EXPECT_EQ(m.pathList.text(), "/media/c.avi");
    EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), 1);
    EXPECT_EQ(m.advanceQueue.requests(), 1);
}

TEST(TrackStart, NestedFailuresDuringTheBoxRemoveOnlyTheirOwnRows) {
    Playback h;
    auto& m = h.m();
    h.sequential();
    for (const char* t : {"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"})
        h.track(t, t[0] != 'a' && t[0] != 'b');
    // a's box stays open over one tick, which starts b; b fails, and its advance starts a
    // again (no row is selected after b's removal), which fails and goes before a's first box
    // has closed. c then plays; when a's first box closes, a is gone already.
    h.desktop.boxAnswers.push_back({toolkit::MsgAnswer::Ok, [&] { h.clock.tick(); }});
    m.advanceQueue.raise();
    playback::serveAdvanceRequest(m);

    EXPECT_EQ(h.desktop.boxes.size(), 3u);
    EXPECT_EQ(h.puts(), (std::vector<std::string>{"/media/a.avi", "/media/b.avi", "/media/a.avi",
                                                  "/media/c.avi", "/media/d.avi"}));
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"c.avi", "d.avi", "e.avi"}));
    EXPECT_EQ(h.paths(),
              (std::vector<std::string>{"/media/c.avi", "/media/d.avi", "/media/e.avi"}));
    EXPECT_EQ(h.player.fileName(), "/media/d.avi");
    EXPECT_EQ(m.titleList.listIndex(), 1);
    EXPECT_EQ(m.pathList.listIndex(), 1);
    EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), 1);
    EXPECT_EQ(m.advanceQueue.requests(), 1);
}

TEST(TrackStart, ListReplacedDuringTheBoxLosesNoRow) {
    Playback h;
    auto& m = h.m();
    h.sequential();
    h.track("gone.avi", false);
    h.track("old.avi");
    // While the box is open the whole list is replaced, as opening another list does.
    h.desktop.boxAnswers.push_back({toolkit::MsgAnswer::Ok, [&] {
                                        m.playlist.clear();
                                        h.track("new1.avi");
                                        h.track("new2.avi");
                                    }});
    m.titleList.setListIndex(0);
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"new1.avi", "new2.avi"}));
    EXPECT_EQ(h.paths(), (std::vector<std::string>{"/media/new1.avi", "/media/new2.avi"}));
    EXPECT_EQ(h.player.fileName(), "/media/new1.avi");
}

TEST(TrackStart, ConsecutiveFailuresRunAtOneDepthInTheOrderTheUserSees) {
    for (const bool random : {false, true}) {
        SCOPED_TRACE(random ? "random" : "sequential");
        Playback h;
        auto& m = h.m();
        m.randomPlayItem.setChecked(random);
        constexpr int missing = 50;
        for (int i = 0; i < missing; ++i)
            h.track("gone" + std::to_string(i) + ".avi", false);
        h.track("good.avi");
        int depth = 0, deepest = 0;
        auto inner = m.titleList.onClick;
        m.titleList.onClick = [&, inner] {
            deepest = std::max(deepest, ++depth);
            inner();
            --depth;
        };
        // At each box the failed row is still listed and was the last one put; the row of the
        // box before is gone by then.
        int boxes = 0;
        h.desktop.whileAnyBoxOpen = [&](const toolkit::MessageBoxSpec&) {
            ++boxes;
            EXPECT_EQ(m.titleList.listCount(), missing + 2 - boxes);
            EXPECT_EQ(m.pathList.listCount(), m.titleList.listCount());
            EXPECT_EQ(h.player.fileName(), m.pathList.text());
            EXPECT_EQ("/media/" + m.titleList.text(), m.pathList.text());
        };
        m.advanceQueue.raise();
        h.clock.tick();

        EXPECT_EQ(boxes, missing);
        EXPECT_LE(deepest, 2);
        EXPECT_EQ(h.titles(), (std::vector<std::string>{"good.avi"}));
        EXPECT_EQ(h.player.fileName(), "/media/good.avi");
        EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), m.advanceQueue.requests());
        EXPECT_TRUE(m.state.playlistModified);
    }
}

TEST(TrackStart, UnansweredBoxesStayFewAndRequestsWaitForThem) {
    Playback h;
    auto& m = h.m();
    h.sequential();
    for (int i = 0; i < 20; ++i)
        h.track("gone" + std::to_string(i) + ".avi", false);
    h.track("good.avi");
    // Nobody answers for the first second; ticks go on under the open boxes.
    h.desktop.whileAnyBoxOpen = [&](const toolkit::MessageBoxSpec&) {
        if (h.clock.nowMs() < 1000)
            h.clock.advance(1000 - h.clock.nowMs());
    };
    m.advanceQueue.raise();
    h.clock.tick();

    EXPECT_EQ(h.desktop.maxOpenBoxes, window::maxFailureBoxes);
    EXPECT_EQ(h.titles(), (std::vector<std::string>{"good.avi"}));
    EXPECT_EQ(h.paths(), (std::vector<std::string>{"/media/good.avi"}));
    EXPECT_EQ(h.player.fileName(), "/media/good.avi");
    EXPECT_EQ(m.trackStart.failureBoxesOpen, 0);
    EXPECT_EQ(m.trackStart.advancing, nullptr);
}

} // namespace
