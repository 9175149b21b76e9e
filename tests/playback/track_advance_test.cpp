#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/track_advance.h"
#include "playback_fixture.h"

namespace {

using playback_test::Playback;

// Fills the lists with n playable rows named r0.avi, r1.avi, ...
void rows(Playback& h, int n) {
    for (int i = 0; i < n; ++i) {
        std::string name = "r";
        name += std::to_string(i);
        name += ".avi";
        h.track(name);
    }
}

// Selects a row as if it had been started before, without starting it now.
void preselect(Playback& h, int row) {
    // The click handler is what starts a track, so it is taken off while both lists get their
    // selection and put back for the advance under test.
    auto click = h.m().titleList.onClick;
    h.m().titleList.onClick = {};
    h.m().titleList.setListIndex(row);
    h.m().pathList.setListIndex(row);
    h.m().titleList.onClick = click;
}

TEST(TrackAdvance, SequentialTakesTheNextRowAndWraps) {
    struct Case {
        int rows, selected, expect;
    };
    for (const Case c : {Case{3, 2, 0}, Case{3, -1, 0}, Case{3, 0, 1}, Case{1, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, row " << c.selected);
        Playback h;
        auto& m = h.m();
        h.sequential();
        rows(h, c.rows);
        preselect(h, c.selected);
        m.advanceQueue.raise();
        h.clock.tick();
        EXPECT_EQ(h.player.opens(), 1); // a one-row list repeats its only track
        EXPECT_EQ(h.player.fileName(), "/media/r" + std::to_string(c.expect) + ".avi");
        EXPECT_EQ(m.titleList.listIndex(), c.expect);
        EXPECT_EQ(m.pathList.listIndex(), c.expect);
        EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), c.expect);
        EXPECT_EQ(m.advanceQueue.requests(), c.expect);
    }
}

TEST(TrackAdvance, NothingHappensWithoutARequest) {
    Playback h;
    rows(h, 3);
    h.m().advanceQueue.restore({.lastAdvancedRow = 2, .advanceRequests = 2});
    h.clock.advance(50);
    EXPECT_EQ(h.player.opens(), 0);
}

TEST(TrackAdvance, SequentialOnAnEmptyListFailsAndKeepsTheRequestUntilRowsArrive) {
    Playback h;
    auto& m = h.m();
    h.sequential();
    m.advanceQueue.restore({.lastAdvancedRow = 0, .advanceRequests = 1});
    // An unguarded caller gets the failure and nothing has changed.
    EXPECT_THROW(playback::serveAdvanceRequest(m), toolkit::Failure);
    EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), 0);
    EXPECT_EQ(m.advanceQueue.requests(), 1);
    h.clock.advance(20);
    EXPECT_EQ(m.advanceQueue.requests(), 1);
    rows(h, 2);
    h.clock.tick();
    EXPECT_EQ(h.player.fileName(), "/media/r0.avi");
    EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), 0);
    EXPECT_EQ(m.advanceQueue.requests(), 0);
}

TEST(TrackAdvance, RandomOnAnEmptyListConsumesTheRequest) {
    Playback h;
    auto& m = h.m();
    m.advanceQueue.restore({.lastAdvancedRow = 3, .advanceRequests = 4});
    h.random.values = {0.7f};
    playback::serveAdvanceRequest(m);
    EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), 0);
    EXPECT_EQ(m.advanceQueue.requests(), 0);
    EXPECT_EQ(h.player.opens(), 0);
}

TEST(TrackAdvance, RandomWithOneOrTwoRowsFollowsTheSequentialRule) {
    struct Case {
        int rows, selected;
        float r;
        int expect;
    };
    for (const Case c :
         {Case{2, 1, 0.9f, 0}, Case{2, 0, 0.1f, 1}, Case{2, -1, 0.9f, 0}, Case{1, 0, 0.5f, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, row " << c.selected);
        Playback h;
        auto& m = h.m();
        rows(h, c.rows);
        preselect(h, c.selected);
        m.advanceQueue.raise();
        h.random.values = {c.r};
        h.clock.tick();
        EXPECT_EQ(m.titleList.listIndex(), c.expect);
        EXPECT_EQ(m.pathList.listIndex(), c.expect);
        EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), c.expect);
        EXPECT_EQ(m.advanceQueue.requests(), c.expect);
        EXPECT_EQ(h.player.opens(), 1);
    }
}

TEST(TrackAdvance, RandomPickAvoidsRepeatsAtTheEnds) {
    struct Case {
        int rows, advanceRequests, pick, expect;
    };
    const std::vector<Case> cases = {
        {5, 5, 4, 3}, // the last row, chosen last, moves to its neighbour
        {5, 1, 0, 1}, // the first row moves to advanceRequests
        {5, 3, 2, 2}, // in the middle the repeat stands
        {5, 2, 4, 4}, // a pick other than the row chosen last stands
        {3, 3, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "request " << c.advanceRequests << " pick " << c.pick);
        Playback h;
        auto& m = h.m();
        rows(h, c.rows);
        m.advanceQueue.restore(
            {.lastAdvancedRow = c.advanceRequests - 1, .advanceRequests = c.advanceRequests});
        h.random.values = {(static_cast<float>(c.pick) + 0.5f) / static_cast<float>(c.rows)};
        h.clock.tick();
        EXPECT_EQ(m.titleList.listIndex(), c.expect);
        EXPECT_EQ(m.pathList.listIndex(), c.expect);
        EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), c.expect);
        EXPECT_EQ(m.advanceQueue.requests(), c.expect);
        EXPECT_EQ(h.player.fileName(), "/media/r" + std::to_string(c.expect) + ".avi");
    }
}

TEST(TrackAdvance, RandomPickIsTheFloorOfTheSinglePrecisionProductKeptInTheList) {
    struct Case {
        int rows;
        float r;
        int expect;
    };
    const std::vector<Case> cases = {
        // In double precision this product is just below 5; in single precision it is 5.
        {11, 0x1.d1745cp-2f, 5},
        {4, 0.0f, 0},
        {4, 0.99999994f, 3},
        // A source at the top of its range cannot select past the last row.
        {4, 1.0f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        Playback h;
        auto& m = h.m();
        rows(h, c.rows);
        m.advanceQueue.restore({.lastAdvancedRow = 100, .advanceRequests = 102});
        h.random.values = {c.r};
        h.clock.tick();
        EXPECT_EQ(m.titleList.listIndex(), c.expect);
        EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), c.expect);
        EXPECT_TRUE(h.desktop.boxes.empty());
    }
}

TEST(TrackAdvance, RandomPickOfTheSelectedRowReplaysIt) {
    Playback h;
    auto& m = h.m();
    rows(h, 5);
    preselect(h, 2);
    m.advanceQueue.restore({.lastAdvancedRow = 0, .advanceRequests = 4});
    h.random.values = {0.5f};
    h.clock.tick();
    EXPECT_EQ(m.titleList.listIndex(), 2);
    EXPECT_EQ(h.player.opens(), 1);
}

TEST(TrackAdvance, TwoNextCommandsBeforeATickAreServedByOneAdvance) {
    for (const bool random : {false, true}) {
        SCOPED_TRACE(random ? "random" : "sequential");
        Playback h;
        auto& m = h.m();
        m.randomPlayItem.setChecked(random);
        rows(h, 5);
        preselect(h, 3);
        m.advanceQueue.restore({.lastAdvancedRow = 3, .advanceRequests = 3});
        m.nextItem.click();
        m.trayNextItem.click();
        EXPECT_EQ(m.advanceQueue.requests(), 5);
        EXPECT_EQ(h.player.opens(), 0);
        // The repeat avoidance compares the pick with 4, the row after the one chosen last:
        // a pick of the last row moves back to 3.
        h.random.values = {0.9f};
        h.clock.advance(50);
        EXPECT_EQ(h.player.opens(), 1);
        EXPECT_EQ(m.titleList.listIndex(), random ? 3 : 4);
        EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), m.advanceQueue.requests());
    }
}

TEST(TrackAdvance, RandomToggleFlipsTheModeAndItsStoredFlag) {
    Playback h;
    auto& m = h.m();
    ASSERT_TRUE(m.randomPlayItem.checked());
    m.randomPlayItem.click();
    EXPECT_FALSE(m.randomPlayItem.checked());
    EXPECT_EQ(m.state.storedFlags.randomOff, 1);
    m.randomPlayItem.click();
    EXPECT_TRUE(m.randomPlayItem.checked());
    EXPECT_EQ(m.state.storedFlags.randomOff, 0);
    EXPECT_EQ(m.advanceQueue.requests(), 0);
}

} // namespace
