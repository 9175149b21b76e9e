// The MPRIS player on the fake player and the virtual clock, called as the bus calls it. The rules
// of its commands are the core's (tests/shell/media_controls_test.cpp); here, what the bus sees.
#include "app/mpris.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "support/harness.h"
#include "toolkit/qt/qt_test_util.h"

namespace {

// The bus counts in microseconds, while the fake player seeks in seconds and its scripts give
// milliseconds. The scripted durationMs of 30000 is therefore 30 * kSecond, 30,000,000, on this
// side.
constexpr qlonglong kSecond = 1'000'000;

// One 30-second track playing from the first row of two; the bus is never joined, the calls come
// straight from the test.
struct Playing {
    support::Harness h;
    app::Mpris mpris{h.m(), h.player};
    QSignalSpy seeked{&mpris, &app::Mpris::seeked};
    QSignalSpy told{&mpris, &app::Mpris::propertiesChanged};

    Playing() {
        h.player.defaultScript.durationMs = 30000;
        for (const char* path : {"/music/a.wav", "/music/b.wav"})
            h.files.files[path] = "";
        h.rows({{"/music/a.wav", "a.wav"}, {"/music/b.wav", "b.wav"}});
        h.m().titleList.setListIndex(0);
        told.clear();
    }
    QDBusObjectPath track() const {
        return mpris.metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    }
    // The names of the properties told in each change, in order.
    std::vector<QStringList> toldNames() const {
        std::vector<QStringList> names;
        for (const QList<QVariant>& change : told)
            names.push_back(change.front().toMap().keys());
        return names;
    }
};

// The check sits in SetUp because a fatal assertion returns from its function, which a constructor
// does not allow. If it fails, the test body is not run.
struct MprisFixture : ::testing::Test, Playing {
    void SetUp() override { ASSERT_EQ(h.player.fileName(), "/music/a.wav"); }
};

TEST_F(MprisFixture, PositionRunsInMicrosecondsWhilePlayingAndTheLengthIsInTheMetadata) {
    EXPECT_EQ(mpris.position(), 0);
    // The virtual clock takes milliseconds: 2500 of them are 2,500,000 microseconds. Time passes
    // only through advance, so the positions can be compared exactly.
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

// A row from a list file written with relative lines: the URL is the absolute file:// URL of the
// path as the player opened it (against the current folder), percent-encoded, not a relative
// "file:" one.
TEST(Mpris, TheTracksUrlIsTheAbsoluteFileUrlOfWhatThePlayerOpened) {
    const struct {
        const char* row;
        const char* url;
    } cases[] = {
        {"../Videos/clip1080.mp4", "file:///home/Videos/clip1080.mp4"},
        {"music/./a b#1.wav", "file:///home/user/music/a%20b%231.wav"},
        {"/abs/曲.mp3", "file:///abs/%E6%9B%B2.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        support::Harness h;
        h.player.currentFolder = "/home/user";
        h.files.files[c.row] = "";
        h.rows({{c.row, "title"}});
        app::Mpris mpris{h.m(), h.player};
        h.m().titleList.setListIndex(0);
        EXPECT_EQ(mpris.metadata().value(QStringLiteral("xesam:url")).toString(),
                  QString::fromUtf8(c.url));
    }
}

// The player tells its changes as they come, and the bus hears only the properties that changed:
// no look every so often, and nothing while a track merely plays on.
TEST_F(MprisFixture, EachChangeOfThePlayerTellsTheBusWhatChangedAndNothingElse) {
    h.clock.advance(1000);
    EXPECT_TRUE(told.isEmpty());
    h.player.pause();
    h.player.setVolume(40);
    h.m().titleList.setListIndex(1);
    h.m().randomPlayItem.click();
    const std::vector<QStringList> expected = {
        {QStringLiteral("PlaybackStatus")},
        {QStringLiteral("Volume")},
        {QStringLiteral("Metadata"), QStringLiteral("PlaybackStatus")},
        {QStringLiteral("Shuffle")},
    };
    EXPECT_EQ(toldNames(), expected);
    EXPECT_EQ(mpris.playbackStatus(), QStringLiteral("Playing"));
    EXPECT_EQ(mpris.metadata().value(QStringLiteral("xesam:title")).toString(),
              QStringLiteral("b.wav"));
    EXPECT_DOUBLE_EQ(mpris.volume(), 0.4);
    EXPECT_FALSE(mpris.shuffle());
}

TEST_F(MprisFixture, ASeekFromAnywhereIsToldOnceWithTheNewPlace) {
    h.clock.advance(1000);
    h.player.seek(20); // the control bar's seek bar, or the arrow keys
    ASSERT_EQ(seeked.size(), 1);
    EXPECT_EQ(seeked.front().front().toLongLong(), 20 * kSecond);
    mpris.seek(5 * kSecond);
    ASSERT_EQ(seeked.size(), 2);
    EXPECT_EQ(seeked.back().front().toLongLong(), 25 * kSecond);
    mpris.setPosition(track(), 3 * kSecond);
    ASSERT_EQ(seeked.size(), 3);
    EXPECT_EQ(seeked.back().front().toLongLong(), 3 * kSecond);
    // A request for a track that has gone since the caller looked is not for this one.
    mpris.setPosition(QDBusObjectPath(QStringLiteral("/org/pelumo/track/999")), 20 * kSecond);
    EXPECT_EQ(seeked.size(), 3);
    EXPECT_EQ(mpris.position(), 3 * kSecond);
}

TEST_F(MprisFixture, TheControlsActAsTheProgramsOwn) {
    mpris.playPause();
    EXPECT_EQ(mpris.playbackStatus(), QStringLiteral("Paused"));
    mpris.play();
    EXPECT_EQ(mpris.playbackStatus(), QStringLiteral("Playing"));
    mpris.setVolume(0.5);
    EXPECT_EQ(h.player.volume(), 50);
    mpris.setShuffle(false);
    EXPECT_FALSE(h.m().randomPlayItem.checked());
    EXPECT_EQ(h.m().state.storedFlags.randomOff, 1);
    const int requests = h.m().advanceQueue.requests();
    mpris.seek(40 * kSecond);
    EXPECT_EQ(h.m().advanceQueue.requests(), requests + 1) << "past the end is the next track";
    mpris.stop();
    EXPECT_EQ(mpris.playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_TRUE(mpris.metadata().contains(QStringLiteral("mpris:trackid")))
        << "a stopped track is still the track";
}

// A URI that is taken is answered at once and opened after, playing at once; one that is not is
// answered with why.
TEST(Mpris, OpenUriTakesLocalFilesOfTheKindsTakenAndPlaysThemOnceTheCallIsAnswered) {
    const struct {
        const char* uri;
        const char* refusal; // empty: taken
    } cases[] = {
        {"file:///music/new%20song.mp3", ""},
        {"file:///music/song.flac", "pelumo takes wav, mid, mp3, mpg, avi, mpeg and m3u files"},
        {"http://example.org/new.mp3", "pelumo opens file: URIs only"},
        {"/music/new.mp3", "pelumo opens file: URIs only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        support::Harness h;
        h.files.files["/music/new song.mp3"] = "";
        // Another track plays: what is opened plays all the same.
        h.player.setState(player::PlayState::Playing);
        h.files.files["/music/song.flac"] = "";
        app::Mpris mpris{h.m(), h.player};
        EXPECT_EQ(mpris.openUri(QString::fromUtf8(c.uri)), QString::fromUtf8(c.refusal));
        EXPECT_EQ(h.m().playlist.count(), 0) << "nothing before the answer";
        qttest::settle();
        if (!*c.refusal) {
            ASSERT_EQ(h.m().playlist.count(), 1);
            EXPECT_EQ(h.m().playlist.path(0), "/music/new song.mp3");
            EXPECT_EQ(h.player.fileName(), "/music/new song.mp3") << "it plays at once";
        } else {
            EXPECT_EQ(h.m().playlist.count(), 0);
            EXPECT_EQ(h.player.opens(), 0);
        }
    }
}

} // namespace
