/*
 * Tests a pair of counters, the row chosen last and the number of advance requests; an advance is
 * due while the two differ. Raising adds a request, choosing records a row, and marking served
 * then settles the counters, however many requests had piled up.
 */
#include "window/advance_queue.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using window::AdvanceCounters;
using window::AdvanceQueue;

constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();

// Restores both counters directly, so a case can start at the top of the range without raising its
// way there.
AdvanceQueue at(std::int32_t lastRow, std::int32_t requests) {
    AdvanceQueue q;
    q.restore({.lastAdvancedRow = lastRow, .advanceRequests = requests});
    return q;
}

TEST(AdvanceQueue, AnAdvanceIsDueWhileTheCounterDiffersFromTheRowChosenLast) {
    // The pair 5 and 3 shows that due means unequal, not more requests than the row.
    const struct {
        std::int32_t lastRow, requests;
        bool due;
    } cases[] = {{0, 0, false}, {0, 1, true}, {3, 4, true}, {5, 3, true}, {-1, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lastRow << " " << c.requests);
        EXPECT_EQ(at(c.lastRow, c.requests).due(), c.due);
    }
}

TEST(AdvanceQueue, EachRaiseAddsOneAndOneServingServesThemAll) {
    AdvanceQueue q = at(2, 2);
    q.raise();
    q.raise();
    EXPECT_EQ(q.requests(), 4);
    // One less than the 4 requests, while the row chosen last is still 2.
    EXPECT_EQ(q.rowBeforeOneRaise(), 3);
    EXPECT_TRUE(q.due());
    // Choosing writes only the row: the 4 requests stay until markServed.
    q.choose(0);
    EXPECT_EQ(q.counters(), (AdvanceCounters{.lastAdvancedRow = 0, .advanceRequests = 4}));
    q.markServed();
    EXPECT_EQ(q.counters(), (AdvanceCounters{.lastAdvancedRow = 0, .advanceRequests = 0}));
    EXPECT_FALSE(q.due());
}

// At the top of the 32-bit range a raise is skipped as a failing statement is: nothing changes.
TEST(AdvanceQueue, ARaiseAtTheTopOfTheRangeChangesNothing) {
    // From top - 1 one raise still counts; from top it is skipped, so equal counters stay equal
    // and nothing becomes due.
    const struct {
        std::int32_t lastRow, requests, after;
        bool due;
    } cases[] = {{0, top - 1, top, true}, {0, top, top, true}, {top, top, top, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lastRow << " " << c.requests);
        AdvanceQueue q = at(c.lastRow, c.requests);
        q.raise();
        EXPECT_EQ(q.requests(), c.after);
        EXPECT_EQ(q.lastAdvancedRow(), c.lastRow);
        EXPECT_EQ(q.due(), c.due);
    }
}

TEST(AdvanceQueue, StartUpSeedsLeaveARequestPendingAndRowThreeAsTheOneChosenLast) {
    AdvanceQueue q;
    q.seed(AdvanceQueue::pendingFromStartUp);
    EXPECT_TRUE(q.due());
    q.seed(AdvanceQueue::afterFirstGeometry);
    // The requests now stand at 4, one above the 3 read below, and the row at 0, so they still
    // differ.
    EXPECT_TRUE(q.due());
    EXPECT_EQ(q.lastAdvancedRow(), 0);
    EXPECT_EQ(q.rowBeforeOneRaise(), 3);
}

} // namespace
