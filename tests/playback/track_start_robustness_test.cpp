#include <gtest/gtest.h>

#include <string>

#include "playback/track_start.h"
#include "playback_fixture.h"

// Long lists of unplayable files: every failure must run at a bounded depth (this suite also
// runs on a 256 KiB stack) and keep both lists aligned.
namespace {

using playback_test::Playback;

constexpr int missingRows = 10000;
constexpr int corruptRows = 10000;

void unplayableList(Playback& h) {
    player::FakePlayer::Script corrupt;
    corrupt.opens = false;
    for (int i = 0; i < missingRows; ++i)
        h.track("missing" + std::to_string(i) + ".mp3", false);
    for (int i = 0; i < corruptRows; ++i) {
        const std::string name = "corrupt" + std::to_string(i) + ".avi";
        h.track(name);
        h.player.script("/media/" + name, corrupt);
    }
}

// Both lists hold the same rows, and the row that failed is the one selected in both.
void expectAligned(Playback& h) {
    auto& m = h.m();
    ASSERT_EQ(m.titleList.listCount(), m.pathList.listCount());
    ASSERT_GT(m.titleList.listCount(), 0);
    const int last = m.titleList.listCount() - 1;
    ASSERT_EQ("/media/" + m.titleList.item(0), m.pathList.item(0));
    ASSERT_EQ("/media/" + m.titleList.item(last), m.pathList.item(last));
    ASSERT_EQ("/media/" + m.titleList.text(), m.pathList.text());
    ASSERT_EQ(m.pathList.text(), h.player.fileName());
}

TEST(TrackStartRobustness, TwentyThousandUnplayableRowsAnsweredAtOnceEmptyTheList) {
    Playback h;
    auto& m = h.m();
    h.sequential();
    unplayableList(h);
    int boxes = 0;
    h.desktop.whileAnyBoxOpen = [&](const toolkit::MessageBoxSpec&) {
        ++boxes;
        expectAligned(h);
    };
    m.advanceQueue.raise();
    h.clock.tick();

    EXPECT_EQ(boxes, missingRows + corruptRows);
    EXPECT_EQ(m.titleList.listCount(), 0);
    EXPECT_EQ(m.pathList.listCount(), 0);
    EXPECT_EQ(h.desktop.maxOpenBoxes, 1);
    EXPECT_TRUE(m.state.playlistModified);
    EXPECT_EQ(m.trackStart.advancing, nullptr);
}

TEST(TrackStartRobustness, UnansweredBoxesOverTwentyThousandRowsStayBoundedThenDrain) {
    Playback h;
    auto& m = h.m();
    h.sequential();
    unplayableList(h);
    int boxes = 0;
    int openAfterTenSeconds = -1;
    // Nobody answers for ten seconds of ticks; then every box is answered at once.
    h.desktop.whileAnyBoxOpen = [&](const toolkit::MessageBoxSpec&) {
        ++boxes;
        expectAligned(h);
        if (h.clock.nowMs() < 10000) {
            h.clock.advance(10000 - h.clock.nowMs());
            if (openAfterTenSeconds < 0)
                openAfterTenSeconds = h.desktop.openBoxes;
        }
    };
    m.advanceQueue.raise();
    h.clock.tick();

    EXPECT_GE(h.clock.nowMs(), 10000);
    EXPECT_EQ(openAfterTenSeconds, window::maxFailureBoxes);
    EXPECT_EQ(h.desktop.maxOpenBoxes, window::maxFailureBoxes);
    EXPECT_EQ(m.titleList.listCount(), 0);
    EXPECT_EQ(m.pathList.listCount(), 0);
    EXPECT_GE(boxes, missingRows + corruptRows);
    EXPECT_EQ(m.trackStart.failureBoxesOpen, 0);
}

} // namespace
