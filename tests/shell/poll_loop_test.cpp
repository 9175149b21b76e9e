#include "shell/poll_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/harness.h"

namespace {

using toolkit::Maximized;
using toolkit::Minimized;
using toolkit::Normal;

// A loaded-looking window without running start-up: margins and list panel as start-up leaves
// them, the window at a normal size, and a selection in the title list that plays nothing by
// itself (the track start is not under test here), so each tick shows only the loop's own work.
class PollLoop : public ::testing::Test {
protected:
    PollLoop() {
        m().st.normalMargin = 130;
        m().st.maximizedMargin = 190;
        m().pv.listPanelWidth = 1800;
        m().List1.onClick = {};
        m().Form1.design(500, 400, 7000, 5000);
        h.rows({{"/m/a.mp3", "a.mp3"}, {"/m/b.mp3", "b.mp3"}});
        captionWrites = 0;
        m().Form1.observer = [this](toolkit::Change c) {
            if (c == toolkit::Change::Caption)
                ++captionWrites;
        };
    }
    ui::MainWindow &m() { return h.m(); }
    void tick() { shell::Timer1_Timer(m()); }
    void play(int row) {
        m().List1.setListIndex(row);
        h.player.setFileName(m().List2.item(row));
    }

    support::Harness h;
    int captionWrites = 0;
};

TEST_F(PollLoop, WithNoRowSelectedTheCaptionStaysPelumo) {
    tick();
    tick();
    EXPECT_EQ(m().Form1.caption(), "Pelumo");
}

TEST_F(PollLoop, TheCaptionFollowsTheTitleAndIsWrittenOnlyWhenItChanges) {
    play(0);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(m().Form1.caption(), "a.mp3 : Pelumo");
    EXPECT_EQ(captionWrites, 1);
    play(1);
    tick();
    tick();
    EXPECT_EQ(m().Form1.caption(), "b.mp3 : Pelumo");
    EXPECT_EQ(captionWrites, 2);
}

TEST_F(PollLoop, ClearingTheListsWhilePlayingLeavesAnEmptyTitle) {
    play(0);
    tick();
    m().List1.clear();
    m().List2.clear();
    tick();
    EXPECT_EQ(m().Form1.caption(), " : Pelumo");
    EXPECT_EQ(h.player.playState(), player::Playing);
}

TEST_F(PollLoop, NothingOpenRestoresPelumoInTheSameTickUntilTheSelectionChanges) {
    h.player.setState(player::Closed);
    m().List1.setListIndex(0);
    tick();
    EXPECT_EQ(m().Form1.caption(), "Pelumo");
    EXPECT_EQ(m().st.captionCache[0], "a.mp3");
    // Playing again does not bring the title back: its text has not changed.
    h.player.setState(player::Playing);
    tick();
    EXPECT_EQ(m().Form1.caption(), "Pelumo");
    m().List1.setListIndex(1);
    tick();
    EXPECT_EQ(m().Form1.caption(), "b.mp3 : Pelumo");
    // While nothing is open, the idle caption is not rewritten on every tick.
    h.player.setState(player::Closed);
    tick();
    const int writes = captionWrites;
    tick();
    tick();
    EXPECT_EQ(m().Form1.caption(), "Pelumo");
    EXPECT_EQ(captionWrites, writes);
}

// The play state's three readers: stop raises a request on every tick that reads it, and only
// playing keeps the blink on.
TEST_F(PollLoop, PlayStateDecidesRequestAndBlink) {
    struct Case {
        int state;
        int requestsPerTick;
        bool blink;
    };
    const Case cases[] = {
        {player::Stopped, 1, false},
        {player::Paused, 0, false},
        {player::Playing, 0, true},
        {player::Closed, 0, false},
    };
    for (const Case &c : cases) {
        support::Harness fresh;
        auto &w = fresh.m();
        fresh.player.setState(c.state);
        w.Timer2.setEnabled(!c.blink);
        shell::Timer1_Timer(w);
        EXPECT_EQ(w.st.requestIndex, c.requestsPerTick) << c.state;
        EXPECT_EQ(w.Timer2.enabled(), c.blink) << c.state;
        // With no request pending the advance step does nothing, so every further tick that
        // reads stopped adds exactly one more.
        w.st.playIndex = w.st.requestIndex;
        shell::Timer1_Timer(w);
        EXPECT_EQ(w.st.requestIndex, w.st.playIndex + c.requestsPerTick) << c.state;
    }
}

TEST_F(PollLoop, APlayStateThatCannotBeReadCountsAsMet) {
    play(0);
    tick();
    EXPECT_EQ(m().Form1.caption(), "a.mp3 : Pelumo");
    m().Timer2.setEnabled(false);
    h.player.failPlayState = true;
    tick();
    EXPECT_EQ(m().Form1.caption(), "Pelumo");
    EXPECT_EQ(m().st.requestIndex, 1);
    EXPECT_TRUE(m().Timer2.enabled());
}

TEST_F(PollLoop, EnablingTheBlinkEveryTickKeepsItsPeriod) {
    play(0);
    m().Timer2.setEnabled(false);
    tick();
    ASSERT_TRUE(m().Timer2.enabled());
    const double due = m().Timer2.due();
    for (int i = 0; i < 59; ++i)
        h.clock.advance(5);
    EXPECT_EQ(m().Timer2.due(), due);
    EXPECT_LE(h.clock.nowMs(), due);
    h.clock.advance(10);
    EXPECT_EQ(m().Timer2.due(), due + 300);
}

TEST_F(PollLoop, PausedNeitherAdvancesNorBlinks) {
    play(0);
    tick();
    h.player.pause();
    const int opens = h.player.opens();
    for (int i = 0; i < 20; ++i)
        h.clock.advance(5);
    EXPECT_EQ(m().st.requestIndex, 0);
    EXPECT_FALSE(m().Timer2.enabled());
    EXPECT_EQ(h.player.opens(), opens);
}

TEST_F(PollLoop, AMinimizedWindowIsHiddenOnTheNextTickWhereATrayExists) {
    for (const bool tray : {true, false}) {
        support::Harness fresh;
        auto &w = fresh.m();
        fresh.desktop.trayPresent = tray;
        w.Form1.setWindowState(Maximized);
        shell::Timer1_Timer(w);
        EXPECT_EQ(w.st.lastWindowState, Maximized);
        w.Form1.setWindowState(Minimized);
        EXPECT_TRUE(w.Form1.visible());
        shell::Timer1_Timer(w);
        // Without a notification area nothing could show a hidden window again.
        EXPECT_EQ(w.Form1.visible(), !tray) << tray;
        EXPECT_EQ(w.Form1.windowState(), Minimized);
        EXPECT_EQ(w.st.lastWindowState, Maximized);
        // Later ticks leave the window where it is.
        int visibilityChanges = 0;
        w.Form1.observer = [&](toolkit::Change c) {
            visibilityChanges += c == toolkit::Change::Visible;
        };
        shell::Timer1_Timer(w);
        shell::Timer1_Timer(w);
        EXPECT_EQ(visibilityChanges, 0) << tray;
        EXPECT_EQ(w.Form1.visible(), !tray) << tray;
    }
}

// The shape the loop holds the window and the player in, by window state. Geometry is set
// without raising the resize event, so only the loop's own assignments act.
TEST_F(PollLoop, HoldsTheShapeOfTheWindowState) {
    struct Case {
        const char *name;
        int state;
        bool listShown;
        double width, height;
        double formWidth, formHeight, playerWidth, playerHeight;
    };
    const Case cases[] = {
        {"normal, list shown", Normal, true, 7000, 5000, 7000, 5000, 5330, 4300},
        {"normal, list shown, narrow and low", Normal, true, 1900, 900, 1900, 1200, 230, 500},
        {"normal, list hidden", Normal, false, 7000, 5000, 7000, 5000, 6870, 4300},
        {"normal, list hidden, narrow and low", Normal, false, 1500, 900, 2000, 1200, 1870, 500},
        {"maximized, list hidden", Maximized, false, 1500, 900, 1500, 900, 1310, 200},
        {"maximized, wide", Maximized, true, 19200, 10800, 19200, 10800, 17460, 10100},
    };
    for (const Case &c : cases) {
        support::Harness fresh;
        auto &w = fresh.m();
        w.st.normalMargin = 130;
        w.st.maximizedMargin = 190;
        w.Form1.onResize = {};
        w.Form1.setWindowState(c.state);
        w.lis.setChecked(c.listShown);
        w.st.listHidden = c.listShown ? 0 : 1;
        w.pv.listPanelWidth = c.listShown ? (c.state == Maximized ? 1550 : 1800) : 0;
        w.Form1.design(300, 200, c.width, c.height);
        fresh.player.move(10, 8, 4000, 3000);
        shell::Timer1_Timer(w);
        EXPECT_EQ(snap(fresh), (support::Snapshot{.formWidth = c.formWidth,
                                                  .formHeight = c.formHeight,
                                                  .playerWidth = c.playerWidth,
                                                  .playerHeight = c.playerHeight,
                                                  .playerLeft = 10}))
            << c.name;
        EXPECT_EQ(fresh.player.top(), 8) << c.name;
        // The button and the list follow the player's width; the list also takes its height.
        EXPECT_EQ(w.en.left(), c.playerWidth + 38) << c.name;
        EXPECT_EQ(w.en.top(), 0) << c.name;
        EXPECT_EQ(w.List1.left(), c.playerWidth + 30) << c.name;
        EXPECT_EQ(w.List1.top(), w.en.height()) << c.name;
        EXPECT_EQ(w.List1.height(), c.playerHeight) << c.name;
        EXPECT_EQ(w.st.lastPlayerHeight, c.playerHeight) << c.name;
    }
}

TEST_F(PollLoop, AMinimizedWindowKeepsItsSizeAndThePlayerItsPlace) {
    m().Form1.onResize = {};
    m().Form1.setWindowState(Minimized);
    m().Form1.design(300, 200, 1000, 500);
    h.player.move(10, 8, 4000, 3000);
    tick();
    EXPECT_EQ(
        snap(h),
        (support::Snapshot{
            .formWidth = 1000, .formHeight = 500, .playerWidth = 4000, .playerHeight = 3000}));
}

TEST_F(PollLoop, APlayerHeightThatCannotBeReadSkipsTheListHeight) {
    tick();
    const double listHeight = m().List1.height();
    const std::int32_t last = m().st.lastPlayerHeight;
    m().Form1.design(500, 400, 7000, 6000);
    h.player.failHeight = true;
    tick();
    EXPECT_EQ(m().List1.height(), listHeight);
    EXPECT_EQ(m().st.lastPlayerHeight, last);
    h.player.failHeight = false;
    tick();
    EXPECT_EQ(m().List1.height(), 5300);
    EXPECT_EQ(m().st.lastPlayerHeight, 5300);
}

TEST_F(PollLoop, DisplaySizesOtherThanFullScreenAndFittedAreReset) {
    struct Case {
        int size;
        int after;
    };
    const Case cases[] = {{0, 4}, {1, 4}, {2, 4}, {3, 3}, {4, 4}, {5, 4}, {-1, 4}};
    for (const Case &c : cases) {
        h.player.setDisplaySize(c.size);
        h.player.calls.clear();
        tick();
        EXPECT_EQ(h.player.displaySize(), c.after) << c.size;
        const bool put = std::find(h.player.calls.begin(), h.player.calls.end(), "display:4") !=
                         h.player.calls.end();
        EXPECT_EQ(put, c.size != 3 && c.size != 4) << c.size;
    }
}

TEST_F(PollLoop, ADisplaySizeThatCannotBeReadIsLeftAlone) {
    h.player.setDisplaySize(1);
    h.player.calls.clear();
    h.player.failDisplaySize = true;
    tick();
    for (const auto &call : h.player.calls)
        EXPECT_NE(call.rfind("display:", 0), 0u) << call;
    // The rest of the tick still runs.
    EXPECT_EQ(m().List1.height(), 4300);
}

TEST_F(PollLoop, ThePositionIsRememberedInTheNormalStateOnly) {
    struct Case {
        int state;
        double top, left;
        std::int32_t savedTop, savedLeft;
    };
    const Case cases[] = {
        {Normal, 1200, 3000, 1200, 3000},       {Normal, -450, 20000, -450, 20000},
        {Normal, 1199.75, 3000.25, 1200, 3000}, {Maximized, 0, 0, 77, 88},
        {Minimized, -32000, -32000, 77, 88},
    };
    for (const Case &c : cases) {
        support::Harness fresh;
        auto &w = fresh.m();
        w.Form1.onResize = {};
        w.st.savedTop = 77;
        w.st.savedLeft = 88;
        w.Form1.setWindowState(c.state);
        w.Form1.design(c.left, c.top, 7000, 5000);
        shell::Timer1_Timer(w);
        EXPECT_EQ(w.st.savedTop, c.savedTop) << c.state << " " << c.top;
        EXPECT_EQ(w.st.savedLeft, c.savedLeft) << c.state << " " << c.left;
    }
}

TEST_F(PollLoop, APositionOutOfRangeIsNotStored) {
    m().st.savedTop = 5;
    m().Form1.design(1e12, 1e12, 7000, 5000);
    tick();
    EXPECT_EQ(m().st.savedTop, 5);
    // The tick goes on after the skipped statement.
    EXPECT_EQ(m().List1.height(), 4300);
}

// ---- Through start-up and the clock ------------------------------------------------------

std::string sequentialSettings() {
    return "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n";
}

support::Harness &startWithTracks(support::Harness &h) {
    for (const char *path : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"})
        h.files.files[path] = "x";
    h.start(sequentialSettings(), "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n");
    return h;
}

TEST(PollLoopRun, TheFirstTickStartsTheDefaultList) {
    support::Harness h;
    startWithTracks(h);
    EXPECT_EQ(h.player.opens(), 0);
    // The advance runs after the caption step, so the title shows from the second tick.
    h.clock.advance(10);
    EXPECT_EQ(h.player.opens(), 1);
    EXPECT_EQ(snap(h), (support::Snapshot{.playIndex = 0,
                                          .requestIndex = 0,
                                          .listIndex = 0,
                                          .caption = "a.mp3 : Pelumo",
                                          .fileName = "/m/a.mp3"}));
}

TEST(PollLoopRun, StopActsLikeTheNextCommand) {
    support::Harness h;
    startWithTracks(h);
    h.clock.advance(5);
    h.player.stop();
    h.clock.advance(5);
    EXPECT_EQ(h.m().st.requestIndex, 1);
    h.clock.advance(10);
    EXPECT_EQ(snap(h), (support::Snapshot{.playIndex = 1,
                                          .requestIndex = 1,
                                          .listIndex = 1,
                                          .caption = "b.mp3 : Pelumo",
                                          .fileName = "/m/b.mp3"}));
}

TEST(PollLoopRun, ATrackThatEndsStartsTheNextOneAndTheLastWrapsToTheFirst) {
    support::Harness h;
    h.player.defaultScript.durationMs = 100;
    startWithTracks(h);
    h.clock.advance(5);
    EXPECT_EQ(h.player.fileName(), "/m/a.mp3");
    h.clock.advance(110);
    EXPECT_EQ(h.player.fileName(), "/m/b.mp3");
    h.clock.advance(110);
    h.clock.advance(110);
    EXPECT_EQ(h.player.fileName(), "/m/a.mp3");
    EXPECT_EQ(h.player.opens(), 4);
}

TEST(PollLoopRun, AMinimizedWindowGoesToTheTrayAndKeepsTheLastState) {
    support::Harness h;
    startWithTracks(h);
    h.clock.advance(5);
    h.m().Form1.setWindowState(Minimized);
    EXPECT_TRUE(h.m().Form1.visible());
    h.clock.advance(5);
    EXPECT_FALSE(h.m().Form1.visible());
    EXPECT_EQ(h.m().st.lastWindowState, Normal);
}

} // namespace
