#include "shell/poll_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/harness.h"

namespace {

using toolkit::WindowState::Maximized;
using toolkit::WindowState::Minimized;
using toolkit::WindowState::Normal;

// A loaded-looking window without running start-up: margins and list panel as start-up leaves
// them, the window at a normal size, and a selection in the title list that plays nothing by
// itself (the track start is not under test here), so each tick shows only the loop's own work.
class PollLoop : public ::testing::Test {
protected:
    PollLoop() {
        // The tick takes this width off the form when it sizes the player: for the 7000 wide
        // window below, 7000 - 1800 + 130 = 5330.
        m().shared.listPanelWidth = 1800;
        m().titleList.onClick = {};
        m().mainForm.design(500, 400, 7000, 5000);
        h.rows({{"/m/a.mp3", "a.mp3"}, {"/m/b.mp3", "b.mp3"}});
        captionWrites = 0;
        // Counts caption notices, so a test can see how often the caption was touched and not just
        // which text it ended with. It is installed after the rows and the geometry are set, so
        // none of that set-up is counted.
        m().mainForm.observer = [this](toolkit::Change c) {
            if (c == toolkit::Change::Caption)
                ++captionWrites;
        };
    }
    window::MainWindow& m() { return h.m(); }
    void tick() { shell::pollTick(m()); }
    // Selects the row and opens the path at the same index, which relies on the two lists running
    // in parallel. The player is called directly, so the advance counter and the last advanced row
    // stay as they were.
    void play(int row) {
        m().titleList.setListIndex(row);
        h.player.open(m().pathList.item(row));
    }

    support::Harness h;
    int captionWrites = 0;
};

// The selected title is empty from the first tick on, so there is no change of title to write and
// the idle caption stands.
TEST_F(PollLoop, WithNoRowSelectedTheCaptionStaysPelumo) {
    tick();
    tick();
    EXPECT_EQ(m().mainForm.caption(), "Pelumo");
}

// Five ticks on the same title give one caption write, and the change to the second row gives
// exactly one more. Writing without comparing would give 5 and 7.
TEST_F(PollLoop, TheCaptionFollowsTheTitleAndIsWrittenOnlyWhenItChanges) {
    play(0);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(m().mainForm.caption(), "a.mp3 : Pelumo");
    EXPECT_EQ(captionWrites, 1);
    play(1);
    tick();
    tick();
    EXPECT_EQ(m().mainForm.caption(), "b.mp3 : Pelumo");
    EXPECT_EQ(captionWrites, 2);
}

TEST_F(PollLoop, ClearingTheListsWhilePlayingLeavesAnEmptyTitle) {
    play(0);
    tick();
    m().playlist.clear();
    tick();
    EXPECT_EQ(m().mainForm.caption(), " : Pelumo");
    EXPECT_EQ(h.player.playState(), player::PlayState::Playing);
}

// Two steps of one tick meet here. The caption step takes up the new title and records it, then
// the nothing-open step puts the idle caption over it.
TEST_F(PollLoop, NothingOpenRestoresPelumoInTheSameTickUntilTheSelectionChanges) {
    h.player.setState(player::PlayState::NothingOpen);
    m().titleList.setListIndex(0);
    tick();
    EXPECT_EQ(m().mainForm.caption(), "Pelumo");
    // The record keeps the title although the caption no longer shows it. That is why playing
    // again writes nothing and a different row is needed.
    EXPECT_EQ(m().state.titleInCaption, "a.mp3");
    // Playing again does not bring the title back: its text has not changed.
    h.player.setState(player::PlayState::Playing);
    tick();
    EXPECT_EQ(m().mainForm.caption(), "Pelumo");
    m().titleList.setListIndex(1);
    tick();
    EXPECT_EQ(m().mainForm.caption(), "b.mp3 : Pelumo");
    // While nothing is open, the idle caption is not rewritten on every tick.
    h.player.setState(player::PlayState::NothingOpen);
    tick();
    // Taken after one tick with nothing open, so the single write that restores the idle caption
    // is already in the count.
    const int writes = captionWrites;
    tick();
    tick();
    EXPECT_EQ(m().mainForm.caption(), "Pelumo");
    EXPECT_EQ(captionWrites, writes);
}

// The play state's three readers: stop raises a request on every tick that reads it, and only
// playing keeps the blink on.
TEST_F(PollLoop, PlayStateDecidesRequestAndBlink) {
    struct Case {
        player::PlayState state;
        int requestsPerTick;
        bool blink;
    };
    const Case cases[] = {
        {player::PlayState::Stopped, 1, false},
        {player::PlayState::Paused, 0, false},
        {player::PlayState::Playing, 0, true},
        {player::PlayState::NothingOpen, 0, false},
    };
    for (const Case& c : cases) {
        support::Harness fresh;
        auto& w = fresh.m();
        fresh.player.setState(c.state);
        w.blinkTimer.setEnabled(!c.blink);
        shell::pollTick(w);
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(w.advanceQueue.requests(), c.requestsPerTick);
        EXPECT_EQ(w.blinkTimer.enabled(), c.blink);
        // With no request pending the advance step does nothing, so every further tick that
        // reads stopped adds exactly one more.
        w.advanceQueue.choose(w.advanceQueue.requests());
        shell::pollTick(w);
        EXPECT_EQ(w.advanceQueue.requests(), w.advanceQueue.lastAdvancedRow() + c.requestsPerTick);
    }
}

// A maximized window narrower than the list panel leaves the player no width: that step fails
// and is skipped, and the steps before and after it run as on any tick.
TEST_F(PollLoop, AStepThatFailsIsSkippedAndTheRestOfTheTickRuns) {
    play(0);
    m().mainForm.onResize = {};
    m().mainForm.setWindowState(Maximized);
    m().shared.listPanelWidth = 1550;
    m().mainForm.design(300, 200, 1500, 900);
    h.player.move(10, 8, 4000, 3000);
    h.player.setDisplaySize(static_cast<player::DisplaySize>(1));
    h.player.stop();
    m().blinkTimer.setEnabled(true);
    tick();
    EXPECT_EQ(h.player.width(), 4000);
    EXPECT_EQ(h.player.height(), 3000);
    EXPECT_EQ(m().mainForm.caption(), "a.mp3 : Pelumo");
    EXPECT_EQ(h.player.displaySize(), player::DisplaySize::Fitted);
    EXPECT_EQ(m().clearButton.left(), 4038);
    EXPECT_EQ(m().titleList.height(), 3000);
    EXPECT_EQ(m().advanceQueue.requests(), 1);
    EXPECT_FALSE(m().blinkTimer.enabled());
}

// Enabling a timer that already runs must not restart it. If it did, a tick every 5 ms would keep
// pushing the due time ahead and the 300 ms blink would not come round.
TEST_F(PollLoop, EnablingTheBlinkEveryTickKeepsItsPeriod) {
    play(0);
    m().blinkTimer.setEnabled(false);
    tick();
    ASSERT_TRUE(m().blinkTimer.enabled());
    const double due = m().blinkTimer.due();
    // 59 steps of 5 ms make 295 ms, just short of the 300 ms period, so the due time must not have
    // moved. The 10 ms after the loop reach 305 ms: the timer has fired once and is due 300 ms
    // later.
    for (int i = 0; i < 59; ++i)
        h.clock.advance(5);
    EXPECT_EQ(m().blinkTimer.due(), due);
    EXPECT_LE(h.clock.nowMs(), due);
    h.clock.advance(10);
    EXPECT_EQ(m().blinkTimer.due(), due + 300);
}

TEST_F(PollLoop, PausedNeitherAdvancesNorBlinks) {
    play(0);
    tick();
    h.player.pause();
    const int opens = h.player.opens();
    for (int i = 0; i < 20; ++i)
        h.clock.advance(5);
    EXPECT_EQ(m().advanceQueue.requests(), 0);
    EXPECT_FALSE(m().blinkTimer.enabled());
    EXPECT_EQ(h.player.opens(), opens);
}

// Minimizing does not hide the window by itself; the following tick does, and only with a
// notification area. The state to restore is recorded while the window is maximized and must not
// be replaced by the minimized one, or a restore would have nothing useful to go back to.
TEST_F(PollLoop, AMinimizedWindowIsHiddenOnTheNextTickWhereATrayExists) {
    for (const bool tray : {true, false}) {
        support::Harness fresh;
        auto& w = fresh.m();
        fresh.desktop.trayPresent = tray;
        w.mainForm.setWindowState(Maximized);
        shell::pollTick(w);
        EXPECT_EQ(w.state.windowStateToRestore, Maximized);
        w.mainForm.setWindowState(Minimized);
        EXPECT_TRUE(w.mainForm.visible());
        shell::pollTick(w);
        // Without a notification area nothing could show a hidden window again.
        EXPECT_EQ(w.mainForm.visible(), !tray) << tray;
        EXPECT_EQ(w.mainForm.windowState(), Minimized);
        EXPECT_EQ(w.state.windowStateToRestore, Maximized);
        // Later ticks leave the window where it is.
        int visibilityChanges = 0;
        // Installed after the hiding tick, so it counts just the visibility changes of later
        // ticks. The comparison adds 1 for such a change and 0 for others.
        w.mainForm.observer = [&](toolkit::Change c) {
            visibilityChanges += c == toolkit::Change::Visible;
        };
        shell::pollTick(w);
        shell::pollTick(w);
        EXPECT_EQ(visibilityChanges, 0) << tray;
        EXPECT_EQ(w.mainForm.visible(), !tray) << tray;
    }
}

// The shape the loop holds the window and the player in, by window state. Geometry is set
// without raising the resize event, so only the loop's own assignments act.
TEST_F(PollLoop, HoldsTheShapeOfTheWindowState) {
    struct Case {
        // Names the row in a failure message; the first block of numbers is the geometry before
        // the tick, the second the one after it.
        const char* name;
        toolkit::WindowState state;
        bool listShown;
        double width, height;
        double formWidth, formHeight, playerWidth, playerHeight;
    };
    // The player is 700 lower than the form in each row. Its width is the form's less 1670 with
    // the list shown in the normal state (7000 to 5330), less 130 with it hidden (7000 to 6870),
    // and less the list panel and 190 when maximized (19200 - 1550 - 190 = 17460). In the normal
    // state a height of 900 is raised to 1200 first, and a width of 1500 to 2000 when the list is
    // hidden. A maximized window is not raised.
    const Case cases[] = {
        {"normal, list shown", Normal, true, 7000, 5000, 7000, 5000, 5330, 4300},
        {"normal, list shown, narrow and low", Normal, true, 1900, 900, 1900, 1200, 230, 500},
        {"normal, list hidden", Normal, false, 7000, 5000, 7000, 5000, 6870, 4300},
        {"normal, list hidden, narrow and low", Normal, false, 1500, 900, 2000, 1200, 1870, 500},
        {"maximized, list hidden", Maximized, false, 1500, 900, 1500, 900, 1310, 200},
        {"maximized, wide", Maximized, true, 19200, 10800, 19200, 10800, 17460, 10100},
    };
    for (const Case& c : cases) {
        support::Harness fresh;
        auto& w = fresh.m();
        w.mainForm.onResize = {};
        w.mainForm.setWindowState(c.state);
        w.listPanelItem.setChecked(c.listShown);
        w.state.listPanelHidden = !c.listShown;
        w.shared.listPanelWidth = c.listShown ? (c.state == Maximized ? 1550 : 1800) : 0;
        w.mainForm.design(300, 200, c.width, c.height);
        // The starting size matches none of the expected ones, so the tick has to set it. Left 10
        // and top 8 are checked afterwards as values it must leave alone.
        fresh.player.move(10, 8, 4000, 3000);
        shell::pollTick(w);
        EXPECT_TRUE(support::matches(snap(fresh), support::Snapshot{.formWidth = c.formWidth,
                                                                    .formHeight = c.formHeight,
                                                                    .playerWidth = c.playerWidth,
                                                                    .playerHeight = c.playerHeight,
                                                                    .playerLeft = 10}))
            << c.name;
        EXPECT_EQ(fresh.player.top(), 8) << c.name;
        // The button and the list follow the player's width; the list also takes its height.
        EXPECT_EQ(w.clearButton.left(), c.playerWidth + 38) << c.name;
        EXPECT_EQ(w.clearButton.top(), 0) << c.name;
        EXPECT_EQ(w.titleList.left(), c.playerWidth + 30) << c.name;
        EXPECT_EQ(w.titleList.top(), w.clearButton.height()) << c.name;
        EXPECT_EQ(w.titleList.height(), c.playerHeight) << c.name;
        // The loop remembers the height it last gave to the list, which lets a later tick tell
        // whether the list is behind the player.
        EXPECT_EQ(w.state.listHeightSyncedTo, c.playerHeight) << c.name;
    }
}

// The form is 500 high, below the 1200 a normal window is raised to, and the player does not fit
// it. Neither is touched while the window is minimized.
TEST_F(PollLoop, AMinimizedWindowKeepsItsSizeAndThePlayerItsPlace) {
    m().mainForm.onResize = {};
    m().mainForm.setWindowState(Minimized);
    m().mainForm.design(300, 200, 1000, 500);
    h.player.move(10, 8, 4000, 3000);
    tick();
    EXPECT_TRUE(support::matches(snap(h), support::Snapshot{.formWidth = 1000,
                                                            .formHeight = 500,
                                                            .playerWidth = 4000,
                                                            .playerHeight = 3000}));
}

// A minimized window leaves the player's height alone, so only the list follows it. A height
// beyond the 32-bit range is copied but cannot be remembered: the next tick copies it again, and
// the next height that fits is remembered.
TEST_F(PollLoop, AListHeightThatDoesNotFit32BitsIsNotRemembered) {
    m().mainForm.onResize = {};
    m().mainForm.setWindowState(Minimized);
    h.player.move(10, 8, 4000, 3000);
    tick();
    EXPECT_EQ(m().titleList.height(), 3000);
    EXPECT_EQ(m().state.listHeightSyncedTo, 3000);
    h.player.setHeight(3e9);
    tick();
    EXPECT_EQ(m().titleList.height(), 3e9);
    EXPECT_EQ(m().state.listHeightSyncedTo, 3000);
    m().titleList.setHeight(100);
    tick();
    EXPECT_EQ(m().titleList.height(), 3e9) << "copied again";
    h.player.setHeight(2000);
    tick();
    EXPECT_EQ(m().titleList.height(), 2000);
    EXPECT_EQ(m().state.listHeightSyncedTo, 2000);
}

TEST_F(PollLoop, DisplaySizesOtherThanFullScreenAndFittedAreReset) {
    // The player reports its sizes as numbers: 3 is full screen, 4 fitted, others come from
    // its own menu.
    for (const int size : {0, 1, 2, 3, 4, 5, -1}) {
        SCOPED_TRACE(size);
        h.player.setDisplaySize(static_cast<player::DisplaySize>(size));
        // Drops whatever the set-up call logged, so the log holds the calls of this tick alone.
        h.player.calls.clear();
        tick();
        const bool kept = size == 3 || size == 4;
        EXPECT_EQ(static_cast<int>(h.player.displaySize()), kept ? size : 4);
        // The resulting size cannot tell a 4 that was kept from a 4 that was set again, so the
        // call log decides: a size of 3 or 4 must cause no write at all.
        const bool put = std::find(h.player.calls.begin(), h.player.calls.end(), "display:4") !=
                         h.player.calls.end();
        EXPECT_EQ(put, !kept);
    }
}

TEST_F(PollLoop, ThePositionIsRememberedInTheNormalStateOnly) {
    struct Case {
        toolkit::WindowState state;
        double top, left;
        std::int32_t storedTop, storedLeft;
    };
    // Negative and large positions are stored as they are, and fractions are rounded: 1199.75
    // becomes 1200 and 3000.25 becomes 3000. In the other two states the preset 77 and 88 must
    // survive, or the place a minimized or maximized window reports would replace the normal one.
    const Case cases[] = {
        {Normal, 1200, 3000, 1200, 3000},       {Normal, -450, 20000, -450, 20000},
        {Normal, 1199.75, 3000.25, 1200, 3000}, {Maximized, 0, 0, 77, 88},
        {Minimized, -32000, -32000, 77, 88},
    };
    for (const Case& c : cases) {
        support::Harness fresh;
        auto& w = fresh.m();
        w.mainForm.onResize = {};
        w.state.positionToStore.top = 77;
        w.state.positionToStore.left = 88;
        w.mainForm.setWindowState(c.state);
        // The argument order is left before top, the reverse of the order in the case table.
        w.mainForm.design(c.left, c.top, 7000, 5000);
        shell::pollTick(w);
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.state) << " " << c.top << " " << c.left);
        EXPECT_EQ(w.state.positionToStore.top, c.storedTop);
        EXPECT_EQ(w.state.positionToStore.left, c.storedLeft);
    }
}

// 1e12 does not fit the 32-bit slot. The conversion fails and the old value 5 stays, rather than a
// truncated number being stored.
TEST_F(PollLoop, APositionOutOfRangeIsNotStored) {
    m().state.positionToStore.top = 5;
    m().mainForm.design(1e12, 1e12, 7000, 5000);
    tick();
    EXPECT_EQ(m().state.positionToStore.top, 5);
    // The tick goes on after the skipped statement.
    EXPECT_EQ(m().titleList.height(), 4300);
}

// ---- Through start-up and the clock ------------------------------------------------------

std::string sequentialSettings() {
    // The sixth line is the random-play slot, and a 1 there switches random play off, so the
    // tracks below come in list order.
    return "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n";
}

// Start-up leaves one advance request pending but opens nothing itself. The clock must move before
// the first track plays.
support::Harness& startWithTracks(support::Harness& h) {
    for (const char* path : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"})
        h.files.files[path] = "x";
    h.start(sequentialSettings(), "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n");
    return h;
}

// Of the two ticks in 10 ms, the first finds no title for the caption and then starts row 0, and
// the second writes the title. The request is used up, so the track is opened once and not again
// on the second tick.
TEST(PollLoopRun, TheFirstTickStartsTheDefaultList) {
    support::Harness h;
    startWithTracks(h);
    EXPECT_EQ(h.player.opens(), 0);
    // The advance runs after the caption step, so the title shows from the second tick.
    h.clock.advance(10);
    EXPECT_EQ(h.player.opens(), 1);
    EXPECT_TRUE(support::matches(snap(h), support::Snapshot{.lastAdvancedRow = 0,
                                                            .advanceRequests = 0,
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
    EXPECT_EQ(h.m().advanceQueue.requests(), 1);
    h.clock.advance(10);
    EXPECT_TRUE(support::matches(snap(h), support::Snapshot{.lastAdvancedRow = 1,
                                                            .advanceRequests = 1,
                                                            .listIndex = 1,
                                                            .caption = "b.mp3 : Pelumo",
                                                            .fileName = "/m/b.mp3"}));
}

// Each step of 110 ms covers the 100 ms of a track plus two ticks for noticing the end and opening
// the next. The four opens are a, b, c and a again.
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

// The same hiding as above, but run by the clock after a real start-up. The state to restore stays
// Normal, as the tick before the minimizing saw it.
TEST(PollLoopRun, AMinimizedWindowGoesToTheTrayAndKeepsTheLastState) {
    support::Harness h;
    startWithTracks(h);
    h.clock.advance(5);
    h.m().mainForm.setWindowState(Minimized);
    EXPECT_TRUE(h.m().mainForm.visible());
    h.clock.advance(5);
    EXPECT_FALSE(h.m().mainForm.visible());
    EXPECT_EQ(h.m().state.windowStateToRestore, Normal);
}

} // namespace
