// Position, length, seeking and the volume of the real player, and what the picture and the
// bar's sliders do with the mouse and the keys.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "player/mpv/engine_support.h"
#include "player/mpv/player_widget.h"
#include "toolkit/failure.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using testing::media;
using testing::waitFor;

// Matches a slider by its accessible name, which is passed as UTF-8, and gives the first match.
// The result is null when no slider bears the name, so callers assert it before use.
QSlider* slider(PlayerWidget* w, const char* name) {
    for (QSlider* s : w->findChildren<QSlider*>())
        if (s->accessibleName() == QString::fromUtf8(name))
            return s;
    return nullptr;
}

// The tests share one generated tone file through a static pointer, and each states the playback
// position it needs through openPausedAt or opens the track itself.
class PlayerControls : public ::testing::Test, public testing::EngineFixture {
protected:
    // Runs once before the first test of the suite, when no fixture object exists yet, which is
    // why the path is held by a static pointer.
    static void SetUpTestSuite() { track = new std::filesystem::path(testing::toneWav(20)); }
    static void TearDownTestSuite() {
        // The file goes before the pointer is deleted, since its path is read through that
        // pointer.
        std::filesystem::remove(*track);
        delete track;
    }
    static std::filesystem::path* track;
    // Opens the 20-second track and holds it at 'at' seconds, paused.
    void openPausedAt(double at) {
        player.open(track->string());
        ASSERT_EQ(player.playState(), PlayState::Playing);
        // Pausing before the seek keeps playback from carrying the position away from 'at' before
        // it is compared.
        player.pause();
        player.seek(at);
        ASSERT_NEAR(player.position(), at, 0.05);
    }
};
std::filesystem::path* PlayerControls::track = nullptr;

TEST_F(PlayerControls, NothingOpenHasNoPositionAndCannotSeek) {
    EXPECT_EQ(player.position(), 0);
    EXPECT_EQ(player.length(), 0);
    EXPECT_FALSE(player.seekable());
    EXPECT_THROW(player.seek(1), toolkit::Failure);
    // Nor does a track held at its end.
    player.open(media("tone.wav"));
    ASSERT_TRUE(
        waitFor([&] { return player.playState() == PlayState::Stopped; }, testing::deadline));
    EXPECT_EQ(player.position(), 0);
    EXPECT_FALSE(player.seekable());
    EXPECT_THROW(player.seek(0.5), toolkit::Failure);
    EXPECT_EQ(player.playState(), PlayState::Stopped) << "a seek must not start it again";
}

TEST_F(PlayerControls, PositionRunsWhilePlayingAndStandsWhilePaused) {
    player.open(track->string());
    ASSERT_EQ(player.playState(), PlayState::Playing);
    EXPECT_TRUE(waitFor([&] { return std::abs(player.length() - 20) < 0.01; }, testing::deadline))
        << player.length();
    EXPECT_TRUE(player.seekable());
    EXPECT_TRUE(waitFor([&] { return player.position() > 0.3; }, testing::deadline))
        << player.position();
    player.pause();
    // The engine's playback thread may still hand out the chunk it had begun when the pause
    // came, later on a loaded machine; the position stands from then on. It is read until it has
    // not moved for 300 ms (playing, it moves all the time), and then it moves no more.
    double held = player.position();
    auto since = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            if (std::abs(player.position() - held) > 0.001) {
                held = player.position();
                since = now;
            }
            return now - since >= 300ms;
        },
        testing::deadline))
        << "the position still runs while paused: " << player.position();
    waitFor([] { return false; }, 300ms);
    EXPECT_NEAR(player.position(), held, 0.01);
}

TEST_F(PlayerControls, SeekMovesWithinTheTrackAndTheBarFollows) {
    const struct { double to, expected; } seeks[] = {{10, 10}, {2.5, 2.5}, {-5, 0}, {19, 19}};
    openPausedAt(1);
    QSlider* seekBar = slider(player.widget(), "再生位置");
    ASSERT_TRUE(seekBar);
    for (const auto& s : seeks) {
        player.seek(s.to);
        // The seek has landed when it returns.
        EXPECT_NEAR(player.position(), s.expected, 0.05) << s.to;
        EXPECT_NEAR(seekBar->value(), 1000 * s.expected / 20, 3) << s.to;
        EXPECT_EQ(player.playState(), PlayState::Paused);
    }
    // Past the end is the end: the track stops there.
    player.play();
    player.seek(100);
    EXPECT_TRUE(
        waitFor([&] { return player.playState() == PlayState::Stopped; }, testing::deadline));
}

// A seek returns as soon as mpv has landed, a few milliseconds on a local file, whether the
// track plays or stands, and whether the bar's refresh on the landing reads the player's state.
// The bound is generous (the sanitizer build on a loaded machine); a seek that waits out its
// time limit takes a second. bench_seek_bench prints the figures.
TEST_F(PlayerControls, ASeekReturnsOnceItHasLanded) {
    using Clock = std::chrono::steady_clock;
    player.open(track->string());
    ASSERT_EQ(player.playState(), PlayState::Playing);
    ASSERT_TRUE(waitFor([&] { return player.seekable(); }, 2s));
    const double places[] = {12, 3, 17.5, 0.5, 9};
    for (const bool paused : {false, true}) {
        if (paused)
            player.pause();
        for (const double to : places) {
            // News from mpv (the position, the cache) is pending when a user seeks.
            waitFor([] { return false; }, 30ms);
            const auto start = Clock::now();
            player.seek(to);
            const auto took = Clock::now() - start;
            EXPECT_LT(took, 500ms) << "seek to " << to << (paused ? " paused" : " playing");
            EXPECT_NEAR(player.position(), to, 0.3) << to;
        }
    }
}

TEST_F(PlayerControls, VolumeIsTheBarsBothWays) {
    openPausedAt(0);
    QSlider* volume = slider(player.widget(), "音量");
    ASSERT_TRUE(volume);
    EXPECT_EQ(player.volume(), 100);
    // Volumes are held within 0 to 100: 130 reads back as 100 and -3 as 0. The closing 75 shows
    // that an ordinary value is still taken after one was cut.
    const struct { int put, reads; } puts[] = {{40, 40}, {0, 0}, {130, 100}, {-3, 0}, {75, 75}};
    for (const auto& p : puts) {
        player.setVolume(p.put);
        EXPECT_EQ(player.volume(), p.reads) << p.put;
        EXPECT_EQ(volume->value(), p.reads) << "the bar shows a put from outside";
    }
    volume->setValue(25); // the user's drag
    EXPECT_EQ(player.volume(), 25);
}

TEST_F(PlayerControls, MuteIsTheBarsButtonBothWaysAndKeepsTheVolume) {
    openPausedAt(0);
    QToolButton* mute = nullptr;
    for (QToolButton* b : player.widget()->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("消音"))
            mute = b;
    ASSERT_TRUE(mute);
    player.setVolume(60);
    EXPECT_FALSE(player.muted());
    player.setMuted(true);
    EXPECT_TRUE(player.muted());
    EXPECT_EQ(mute->accessibleName(), QStringLiteral("消音解除")) << "the bar shows a put";
    EXPECT_EQ(player.volume(), 60);
    mute->click(); // the user's click
    EXPECT_FALSE(player.muted());
    EXPECT_EQ(mute->accessibleName(), QStringLiteral("消音"));
    EXPECT_EQ(player.volume(), 60);
}

TEST_F(PlayerControls, TheWheelOverThePictureMovesTheVolumeFiveANotch) {
    openPausedAt(0);
    player.setVolume(50);
    // The turns add up from 50. A notch is 120, so 120 gives 55 and -240 gives 45. A turn of 60 is
    // half a notch: the first changes nothing and the second completes it, giving 50. Then -1200
    // is ten notches down to 0, and 2400 is twenty up to 100.
    const struct {
        int delta; // eighths of a degree
        int volume;
    } turns[] = {{120, 55}, {-240, 45}, {60, 45}, {60, 50}, {-1200, 0}, {2400, 100}};
    QWidget* picture = player.widget()->video();
    for (const auto& t : turns) {
        QWheelEvent wheel(QPointF(10, 10), picture->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, t.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // sendEvent delivers the event before it returns, so the volume can be read at once
        // without waiting.
        QCoreApplication::sendEvent(picture, &wheel);
        EXPECT_EQ(player.volume(), t.volume) << t.delta;
    }
}

TEST_F(PlayerControls, TheSlidersTakeTheFocusAndMoveWithTheKeys) {
    openPausedAt(5);
    player.setVolume(50);
    // The cases run in order on one player, so the volumes accumulate: 50, 45, 50, 40, and then 40
    // throughout the seek bar's keys. The moves are relative to the position before each key: a
    // page is 2 s, a tenth of the track, and an arrow is 0.2 s.
    const struct {
        const char* slider;
        Qt::Key key;
        double moves; // seconds
        int volume;
    } cases[] = {
        {"音量", Qt::Key_Left, 0, 45},        {"音量", Qt::Key_Up, 0, 50},
        {"音量", Qt::Key_PageDown, 0, 40},    {"再生位置", Qt::Key_PageUp, 2, 40},
        {"再生位置", Qt::Key_Right, 0.2, 40}, {"再生位置", Qt::Key_Left, -0.2, 40},
    };
    for (const auto& c : cases) {
        QSlider* s = slider(player.widget(), c.slider);
        ASSERT_TRUE(s) << c.slider;
        // The key events below go straight to the slider whether or not it has the focus, so being
        // reachable with Tab needs a check of its own.
        EXPECT_TRUE(s->focusPolicy() & Qt::TabFocus) << c.slider;
        const double before = player.position();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(s, &press);
        // A step of the seek bar is a hundredth of the track from where the bar stands, which
        // may be a frame behind the engine.
        EXPECT_NEAR(player.position() - before, c.moves, 0.1) << c.slider << " " << c.key;
        EXPECT_EQ(player.volume(), c.volume) << c.slider << " " << c.key;
    }
}

// Two players in full screen get the same double click, and only the first was given a command.
// The command replaces the built-in answer: the first stays in full screen, while the second goes
// back to the fitted size.
TEST(PlayerPicture, ADoubleClickRunsTheProgramsCommandOrLeavesFullScreen) {
    int clicks = 0;
    QWidget window;
    // The command holds a reference to the counter, which is declared before the players and so
    // outlives them.
    MpvPlayer withCommand(
        &window, Options{.nullOutputs = true, .onPictureDoubleClick = [&clicks] { ++clicks; }});
    MpvPlayer without(&window, Options{.nullOutputs = true});
    for (MpvPlayer* p : {&withCommand, &without}) {
        p->open(media("bars.avi"));
        p->setDisplaySize(DisplaySize::FullScreen);
        QWidget* picture = p->widget()->video();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5),
                        picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &dbl);
    }
    // Exactly one, although two double clicks were sent: the second player's click must not reach
    // the first one's command.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(withCommand.displaySize(), DisplaySize::FullScreen) << "the command decides";
    EXPECT_EQ(without.displaySize(), DisplaySize::Fitted);
}

} // namespace
} // namespace player::mpv
