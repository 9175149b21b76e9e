#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/track_advance.h"
#include "playback_fixture.h"

namespace {

using playback_test::Playback;

// Fills the lists with n playable rows named r0.avi, r1.avi, ...
void rows(Playback &h, int n) {
    for (int i = 0; i < n; ++i) {
        std::string name = "r";
        name += std::to_string(i);
        name += ".avi";
        h.track(name);
    }
}

// Selects a row as if it had been started before, without starting it now.
void preselect(Playback &h, int row) {
    auto click = h.m().List1.onClick;
    h.m().List1.onClick = {};
    h.m().List1.setListIndex(row);
    h.m().List2.setListIndex(row);
    h.m().List1.onClick = click;
}

TEST(TrackAdvance, SequentialTakesTheNextRowAndWraps) {
    struct Case {
        int rows, selected, expect;
    };
    for (const Case c : {Case{3, 2, 0}, Case{3, -1, 0}, Case{3, 0, 1}, Case{1, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, row " << c.selected);
        Playback h;
        auto &m = h.m();
        h.sequential();
        rows(h, c.rows);
        preselect(h, c.selected);
        m.st.requestIndex = m.st.playIndex + 1;
        h.clock.tick();
        EXPECT_EQ(h.player.opens(), 1); // a one-row list repeats its only track
        EXPECT_EQ(h.player.fileName(), "/media/r" + std::to_string(c.expect) + ".avi");
        EXPECT_EQ(m.List1.listIndex(), c.expect);
        EXPECT_EQ(m.List2.listIndex(), c.expect);
        EXPECT_EQ(m.st.playIndex, c.expect);
        EXPECT_EQ(m.st.requestIndex, c.expect);
    }
}

TEST(TrackAdvance, NothingHappensWithoutARequest) {
    Playback h;
    rows(h, 3);
    h.m().st.playIndex = h.m().st.requestIndex = 2;
    h.clock.advance(50);
    EXPECT_EQ(h.player.opens(), 0);
}

TEST(TrackAdvance, SequentialOnAnEmptyListFailsAndKeepsTheRequestUntilRowsArrive) {
    Playback h;
    auto &m = h.m();
    h.sequential();
    m.st.playIndex = 0;
    m.st.requestIndex = 1;
    // An unguarded caller gets the failure and nothing has changed.
    EXPECT_THROW(playback::ddr(m), toolkit::Failure);
    EXPECT_EQ(m.st.playIndex, 0);
    EXPECT_EQ(m.st.requestIndex, 1);
    h.clock.advance(20);
    EXPECT_EQ(m.st.requestIndex, 1);
    rows(h, 2);
    h.clock.tick();
    EXPECT_EQ(h.player.fileName(), "/media/r0.avi");
    EXPECT_EQ(m.st.playIndex, 0);
    EXPECT_EQ(m.st.requestIndex, 0);
}

TEST(TrackAdvance, RandomOnAnEmptyListConsumesTheRequest) {
    Playback h;
    auto &m = h.m();
    m.st.playIndex = 3;
    m.st.requestIndex = 4;
    h.random.values = {0.7f};
    playback::ddr(m);
    EXPECT_EQ(m.st.playIndex, 0);
    EXPECT_EQ(m.st.requestIndex, 0);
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
        auto &m = h.m();
        rows(h, c.rows);
        preselect(h, c.selected);
        m.st.requestIndex = m.st.playIndex + 1;
        h.random.values = {c.r};
        h.clock.tick();
        EXPECT_EQ(m.List1.listIndex(), c.expect);
        EXPECT_EQ(m.List2.listIndex(), c.expect);
        EXPECT_EQ(m.st.playIndex, c.expect);
        EXPECT_EQ(m.st.requestIndex, c.expect);
        EXPECT_EQ(h.player.opens(), 1);
    }
}

TEST(TrackAdvance, RandomPickAvoidsRepeatsAtTheEnds) {
    struct Case {
        int rows, requestIndex, pick, expect;
    };
    const std::vector<Case> cases = {
        {5, 5, 4, 3}, // the last row, chosen last, moves to its neighbour
        {5, 1, 0, 1}, // the first row moves to requestIndex
        {5, 3, 2, 2}, // in the middle the repeat stands
        {5, 2, 4, 4}, // a pick other than the row chosen last stands
        {3, 3, 2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "request " << c.requestIndex << " pick " << c.pick);
        Playback h;
        auto &m = h.m();
        rows(h, c.rows);
        m.st.playIndex = c.requestIndex - 1;
        m.st.requestIndex = c.requestIndex;
        h.random.values = {(static_cast<float>(c.pick) + 0.5f) / static_cast<float>(c.rows)};
        h.clock.tick();
        EXPECT_EQ(m.List1.listIndex(), c.expect);
        EXPECT_EQ(m.List2.listIndex(), c.expect);
        EXPECT_EQ(m.st.playIndex, c.expect);
        EXPECT_EQ(m.st.requestIndex, c.expect);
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.r);
        Playback h;
        auto &m = h.m();
        rows(h, c.rows);
        m.st.playIndex = 100;
        m.st.requestIndex = 102;
        h.random.values = {c.r};
        h.clock.tick();
        EXPECT_EQ(m.List1.listIndex(), c.expect);
        EXPECT_EQ(m.st.playIndex, c.expect);
        EXPECT_TRUE(h.desktop.boxes.empty());
    }
}

TEST(TrackAdvance, RandomPickOfTheSelectedRowReplaysIt) {
    Playback h;
    auto &m = h.m();
    rows(h, 5);
    preselect(h, 2);
    m.st.playIndex = 0;
    m.st.requestIndex = 4;
    h.random.values = {0.5f};
    h.clock.tick();
    EXPECT_EQ(m.List1.listIndex(), 2);
    EXPECT_EQ(h.player.opens(), 1);
}

TEST(TrackAdvance, TwoNextCommandsBeforeATickAreServedByOneAdvance) {
    for (const bool random : {false, true}) {
        SCOPED_TRACE(random ? "random" : "sequential");
        Playback h;
        auto &m = h.m();
        m.rand.setChecked(random);
        rows(h, 5);
        preselect(h, 3);
        m.st.playIndex = m.st.requestIndex = 3;
        m.nextf.click();
        m.aaa1.click();
        EXPECT_EQ(m.st.requestIndex, 5);
        EXPECT_EQ(h.player.opens(), 0);
        // The repeat avoidance compares the pick with 4, the row after the one chosen last:
        // a pick of the last row moves back to 3.
        h.random.values = {0.9f};
        h.clock.advance(50);
        EXPECT_EQ(h.player.opens(), 1);
        EXPECT_EQ(m.List1.listIndex(), random ? 3 : 4);
        EXPECT_EQ(m.st.playIndex, m.st.requestIndex);
    }
}

TEST(TrackAdvance, RandomToggleFlipsTheModeAndItsStoredFlag) {
    Playback h;
    auto &m = h.m();
    ASSERT_TRUE(m.rand.checked());
    m.rand.click();
    EXPECT_FALSE(m.rand.checked());
    EXPECT_EQ(m.st.settingFlags[3], 1);
    m.rand.click();
    EXPECT_TRUE(m.rand.checked());
    EXPECT_EQ(m.st.settingFlags[3], 0);
    EXPECT_EQ(m.st.requestIndex, 0);
}

} // namespace
