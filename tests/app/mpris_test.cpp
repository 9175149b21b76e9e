// The MPRIS player on the fake player and the virtual clock, called as the bus calls it.
#include "app/mpris.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "support/harness.h"
#include "toolkit/qt/qt_test_util.h"

namespace {

constexpr qlonglong kSecond = 1'000'000;

// One 30-second track playing from the first row of two; the bus is never joined, the calls come
// straight from the test.
struct Playing {
    support::Harness h;
    app::Mpris mpris{h.m(), h.player};
    QSignalSpy seeked{&mpris, &app::Mpris::seeked};

    Playing() {
        h.player.defaultScript.durationMs = 30000;
        for (const char* path : {"/music/a.wav", "/music/b.wav"})
            h.files.files[path] = "";
        h.rows({{"/music/a.wav", "a.wav"}, {"/music/b.wav", "b.wav"}});
        h.m().titleList.setListIndex(0);
        mpris.refresh();
    }
    QDBusObjectPath track() const {
        return mpris.metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    }
};

struct MprisFixture : ::testing::Test, Playing {
    void SetUp() override { ASSERT_EQ(h.player.fileName(), "/music/a.wav"); }
};

TEST_F(MprisFixture, PositionRunsInMicrosecondsWhilePlayingAndTheLengthIsInTheMetadata) {
    EXPECT_EQ(mpris.position(), 0);
    h.clock.advance(2500);
    EXPECT_EQ(mpris.position(), 2500 * 1000);
    h.player.pause();
    h.clock.advance(4000);
    EXPECT_EQ(mpris.position(), 2500 * 1000) << "the position stands while paused";

    const QVariantMap md = mpris.metadata();
    EXPECT_EQ(md.value(QStringLiteral("mpris:length")).toLongLong(), 30 * kSecond);
    EXPECT_EQ(md.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("a.wav"));
    EXPECT_EQ(md.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("file:///music/a.wav"));
    EXPECT_FALSE(track().path().isEmpty());
    EXPECT_TRUE(mpris.canSeek());
    EXPECT_TRUE(seeked.isEmpty());
}

TEST(Mpris, SeekAndSetPositionMoveWithinTheTrackAndSaySo) {
    struct Case {
        const char* name;
        std::function<void(Playing&)> call;
        qlonglong position; // afterwards
        bool seeked;
        int nextRequests;
    };
    const std::vector<Case> cases = {
        {"seek forward", [](Playing& p) { p.mpris.seek(10 * kSecond); }, 12 * kSecond, true, 0},
        {"seek back past the start stops at it", [](Playing& p) { p.mpris.seek(-100 * kSecond); },
         0, true, 0},
        {"seek past the end asks for the next track",
         [](Playing& p) { p.mpris.seek(40 * kSecond); }, 2 * kSecond, false, 1},
        {"set position on the track",
         [](Playing& p) { p.mpris.setPosition(p.track(), 20 * kSecond); }, 20 * kSecond, true, 0},
        {"set position on a track that has gone",
         [](Playing& p) {
             p.mpris.setPosition(QDBusObjectPath(QStringLiteral("/org/pelumo/track/999")),
                                 20 * kSecond);
         },
         2 * kSecond, false, 0},
        {"set position beyond the length",
         [](Playing& p) { p.mpris.setPosition(p.track(), 31 * kSecond); }, 2 * kSecond, false, 0},
        {"set position before the start", [](Playing& p) { p.mpris.setPosition(p.track(), -1); },
         2 * kSecond, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playing p;
        p.h.player.pause();
        p.h.player.seek(2);
        p.mpris.refresh();
        p.seeked.clear();
        const int requests = p.h.m().advanceQueue.requests();

        c.call(p);

        EXPECT_EQ(p.h.player.fileName(), "/music/a.wav");
        EXPECT_EQ(p.mpris.position(), c.position);
        EXPECT_EQ(p.h.m().advanceQueue.requests() - requests, c.nextRequests);
        ASSERT_EQ(p.seeked.size(), c.seeked ? 1 : 0);
        if (c.seeked) {
            EXPECT_EQ(p.seeked.front().front().toLongLong(), c.position);
        }
    }
}

TEST_F(MprisFixture, AJumpFromOutsideIsToldOncePlayingOnIsNot) {
    h.clock.advance(1000);
    mpris.refresh();
    EXPECT_TRUE(seeked.isEmpty());
    h.player.seek(20); // the control bar's seek bar, or the arrow keys
    mpris.refresh();
    mpris.refresh();
    ASSERT_EQ(seeked.size(), 1);
    EXPECT_EQ(seeked.front().front().toLongLong(), 20 * kSecond);
}

TEST_F(MprisFixture, ATrackThatCannotSeekRefusesSeeking) {
    h.player.script("/music/b.wav", {.durationMs = 30000, .seekable = false});
    h.m().titleList.setListIndex(1);
    mpris.refresh();
    EXPECT_FALSE(mpris.canSeek());
    mpris.seek(5 * kSecond);
    mpris.setPosition(track(), 5 * kSecond);
    EXPECT_EQ(mpris.position(), 0);
    EXPECT_TRUE(seeked.isEmpty());
}

TEST_F(MprisFixture, VolumeIsTheControlBarsBothWays) {
    const struct {
        double put;
        int bar;
    } puts[] = {{0.5, 50}, {1.7, 100}, {-0.2, 0}, {0.333, 33}};
    for (const auto& p : puts) {
        mpris.setVolume(p.put);
        EXPECT_EQ(h.player.volume(), p.bar) << p.put;
    }
    h.player.setVolume(30); // moved on the bar
    EXPECT_DOUBLE_EQ(mpris.volume(), 0.3);
}

TEST_F(MprisFixture, ShuffleIsTheRandomPlayItem) {
    ASSERT_TRUE(h.m().randomPlayItem.checked());
    EXPECT_TRUE(mpris.shuffle());
    mpris.setShuffle(false);
    EXPECT_FALSE(h.m().randomPlayItem.checked());
    EXPECT_EQ(h.m().state.storedFlags.randomOff, 1);
    mpris.setShuffle(false); // already off: the item is not clicked again
    EXPECT_FALSE(h.m().randomPlayItem.checked());
    mpris.setShuffle(true);
    EXPECT_TRUE(h.m().randomPlayItem.checked());
    EXPECT_EQ(h.m().state.storedFlags.randomOff, 0);
}

TEST(Mpris, OpenUriTakesLocalFilesAsTheCommandLineDoes) {
    const struct {
        const char* uri;
        bool taken;
    } cases[] = {
        {"file:///music/new%20song.mp3", true},
        {"file://localhost/music/new%20song.mp3", true},
        {"file://otherhost/music/new.mp3", false},
        {"http://example.org/new.mp3", false},
        {"smb://server/share/new.mp3", false},
        {"/music/new.mp3", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        support::Harness h;
        h.files.files["/music/new song.mp3"] = "";
        app::Mpris mpris{h.m(), h.player};
        EXPECT_EQ(mpris.openUri(QString::fromUtf8(c.uri)), c.taken);
        qttest::settle();
        if (c.taken) {
            ASSERT_EQ(h.m().pathList.listCount(), 1);
            EXPECT_EQ(h.m().pathList.item(0), "/music/new song.mp3");
            EXPECT_EQ(h.player.fileName(), "/music/new song.mp3") << "the idle player starts it";
        } else {
            EXPECT_EQ(h.m().pathList.listCount(), 0);
            EXPECT_EQ(h.player.opens(), 0);
        }
    }
}

} // namespace
