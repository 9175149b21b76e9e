#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "player/mpv/engine_support.h"
#include "player/mpv/player_widget.h"
#include "player/mpv/video_area.h"
#include "toolkit/qt/twips.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using testing::media;
using testing::waitFor;

class MpvPlayerTest : public ::testing::Test, public testing::EngineFixture {
protected:
    double twips(int px) const { return toolkit::qt::toTwips(px, player.widget()); }
};

struct Playable {
    const char* file;
    double seconds; // length of the media
};

class PlayableFormat : public MpvPlayerTest, public ::testing::WithParamInterface<Playable> {};

// What mpv refuses is said in the program's words and in mpv's own, from the loaded library.
TEST(EngineLibrary, ARefusalIsToldInTheProgramsWordsAndMpvs) {
    std::string error;
    const std::unique_ptr<EngineLibraries> libs = openEngineLibraries(LibraryNames{}, error);
    ASSERT_TRUE(libs) << error;
    mpv_handle* h = libs->mpv.mpv_create();
    ASSERT_TRUE(h);
    const int refused = libs->mpv.mpv_set_option_string(h, "no-such-option", "yes");
    EXPECT_FALSE(mpvTook(libs->mpv, refused, "the option no-such-option=yes"));
    EXPECT_EQ(mpvRefusal(libs->mpv, refused, "the option no-such-option=yes"),
              "mpv refused the option no-such-option=yes: option not found");
    EXPECT_TRUE(mpvTook(libs->mpv, libs->mpv.mpv_set_option_string(h, "idle", "yes"), "idle"));
    libs->mpv.mpv_terminate_destroy(h);
}

TEST_P(PlayableFormat, PlaysRightAfterThePutAndStopsAtItsEnd) {
    const Playable p = GetParam();
    player.open(media(p.file));
    EXPECT_EQ(player.playState(), PlayState::Playing);
    EXPECT_EQ(player.fileName(), media(p.file));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        waitFor([&] { return player.playState() != PlayState::Playing; }, testing::deadline));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    // Played through, not cut off early as when audio has nowhere to go.
    EXPECT_GT(took.count(), p.seconds * 0.6) << p.file;
}

INSTANTIATE_TEST_SUITE_P(Media, PlayableFormat,
                         ::testing::Values(Playable{"tone.wav", 1.0}, Playable{"tone.mp3", 1.0},
                                           Playable{"tune.mid", 1.0}, Playable{"bars.avi", 1.0},
                                           Playable{"bars.mpg", 0.8}, Playable{"bars.mpeg", 0.9}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             for (char& c : n)
                                 if (c == '.')
                                     c = '_';
                             return n;
                         });

// After a track ran to its end, the next put opens its own file whatever the kind, and the end
// of the track before never reads as the end of the new one.
TEST_F(MpvPlayerTest, ThePutAfterAnEndOpensTheNewFile) {
    const struct {
        const char* next;
        PlayState state;
    } cases[] = {{"tone.mp3", PlayState::Playing},
                 {"tone.wav", PlayState::Playing},
                 {"bars.avi", PlayState::Playing},
                 {"tune.mid", PlayState::Playing},
                 {"corrupt.mp3", PlayState::NothingOpen}};
    for (const auto& c : cases) {
        player.open(media("tone.wav"));
        ASSERT_TRUE(
            waitFor([&] { return player.playState() == PlayState::Stopped; }, testing::deadline))
            << c.next;
        player.open(media(c.next));
        EXPECT_EQ(player.playState(), c.state) << c.next;
        if (c.state != PlayState::Playing)
            continue;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(
            waitFor([&] { return player.playState() != PlayState::Playing; }, testing::deadline))
            << c.next;
        EXPECT_EQ(player.playState(), PlayState::Stopped) << c.next;
        EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  0.5)
            << c.next;
    }
    // The same file again after its end, by play().
    player.open(media("tone.mp3"));
    ASSERT_TRUE(
        waitFor([&] { return player.playState() == PlayState::Stopped; }, testing::deadline));
    player.play();
    EXPECT_EQ(player.playState(), PlayState::Playing);
    EXPECT_TRUE(
        waitFor([&] { return player.playState() == PlayState::Stopped; }, testing::deadline));
}

// A 16-bit mono wav of 'frames' samples at 8 kHz, a square tone.
std::string shortWav(unsigned frames) {
    std::string w;
    const auto put = [&w](unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            w += char((v >> (8 * i)) & 0xff);
    };
    w += "RIFF";
    put(36 + frames * 2, 4);
    w += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    w += "data";
    put(frames * 2, 4);
    for (unsigned i = 0; i < frames; ++i)
        put((i / 10) % 2 ? 0x2000 : 0xe000, 2);
    return w;
}

QToolButton* barButton(MpvPlayer& player, const QStringList& toolTips) {
    for (QToolButton* b : player.widget()->findChildren<QToolButton*>())
        if (toolTips.contains(b->toolTip()))
            return b;
    return nullptr;
}

// A long run of tracks leaves nothing behind for each one: mpv's list holds the current entry
// alone once a put after an end has opened, and the bar's buttons switch between the same two
// icons (a fresh icon at each change would keep its pixmaps cached under a key of its own).
TEST_F(MpvPlayerTest, TrackChangesLeaveNoEntriesOrIconsBehind) {
    const auto dir = testing::scratch() / "short";
    std::filesystem::create_directories(dir);
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back((dir / ("s" + std::to_string(i) + ".wav")).string());
        std::ofstream(files.back(), std::ios::binary) << shortWav(400); // 0.05 s
    }
    QToolButton* playPause =
        barButton(player, {QStringLiteral("再生"), QStringLiteral("一時停止")});
    QToolButton* mute = barButton(player, {QStringLiteral("消音")});
    ASSERT_NE(playPause, nullptr);
    ASSERT_NE(mute, nullptr);

    std::set<qint64> playPauseIcons;
    int64_t longestList = 0;
    for (int i = 0; i < 30; ++i) {
        player.open(files[size_t(i) % files.size()]);
        // So short a file may have ended already.
        ASSERT_NE(player.playState(), PlayState::NothingOpen) << "track " << i;
        longestList = std::max(longestList, player.engineListLength());
        ASSERT_TRUE(
            waitFor([&] { return player.playState() == PlayState::Stopped; }, testing::deadline))
            << "track " << i;
        playPauseIcons.insert(playPause->icon().cacheKey());
    }
    EXPECT_EQ(longestList, 1);
    // Pause and play on one track: the button flips between the same two icons.
    player.open(media("tone.wav"));
    for (int i = 0; i < 6; ++i) {
        player.pause();
        playPauseIcons.insert(playPause->icon().cacheKey());
        player.play();
        playPauseIcons.insert(playPause->icon().cacheKey());
    }
    EXPECT_EQ(playPauseIcons.size(), 2u);

    std::set<qint64> muteIcons;
    for (int i = 0; i < 6; ++i) {
        mute->click();
        muteIcons.insert(mute->icon().cacheKey());
    }
    EXPECT_EQ(muteIcons.size(), 2u);
    std::filesystem::remove_all(dir);
}

TEST_F(MpvPlayerTest, ReadsClosedBeforeAnyPut) {
    EXPECT_EQ(player.playState(), PlayState::NothingOpen);
    EXPECT_EQ(player.displaySize(), DisplaySize::Fitted);
}

TEST_F(MpvPlayerTest, FilesThatCannotOpenReadClosedRightAfterThePut) {
    // A MIDI header whose track runs past the end of the file.
    const auto broken = testing::scratch() / "broken.mid";
    std::ofstream(broken, std::ios::binary)
        << std::string("MThd\0\0\0\6\0\0\0\1\1\xe0MTrk\0\0\0\x40\0\x90\x3c", 25);
    // A FIFO that nobody writes to: neither the check nor the MIDI sniffing may wait on it.
    const auto fifo = testing::scratch() / "fifo.mid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {media("corrupt.mp3"), media("empty.mp3"), media("missing.mp3"), media("notmidi.mid"),
          broken.string(), std::string(PELUMO_TEST_DATA), std::string("/dev/zero"), fifo.string(),
          std::string()}) {
        player.open(media("tone.wav"));
        ASSERT_EQ(player.playState(), PlayState::Playing);
        player.open(path);
        EXPECT_EQ(player.playState(), PlayState::NothingOpen) << path;
        EXPECT_EQ(player.fileName(), path);
        // The failed open also stopped the track before it: nothing ends later.
        waitFor([] { return false; }, 50ms);
        EXPECT_EQ(player.playState(), PlayState::NothingOpen) << path;
    }
    std::filesystem::remove(broken);
    std::filesystem::remove(fifo);
}

TEST_F(MpvPlayerTest, PauseStopAndPlayFromTheBarOperations) {
    for (const char* file : {"tone.wav", "tune.mid", "bars.avi"}) {
        player.open(media(file));
        player.pause();
        EXPECT_EQ(player.playState(), PlayState::Paused) << file;
        // PlayState::Paused media does not run to its end.
        waitFor([] { return false; }, 1200ms);
        EXPECT_EQ(player.playState(), PlayState::Paused) << file;
        player.play();
        EXPECT_EQ(player.playState(), PlayState::Playing) << file;
        player.stop();
        EXPECT_EQ(player.playState(), PlayState::Stopped) << file;
        waitFor([] { return false; }, 50ms);
        EXPECT_EQ(player.playState(), PlayState::Stopped) << file;
        player.play();
        EXPECT_EQ(player.playState(), PlayState::Playing) << file;
        EXPECT_TRUE(
            waitFor([&] { return player.playState() == PlayState::Stopped; }, testing::deadline))
            << file;
    }
}

TEST_F(MpvPlayerTest, ASecondPutReplacesTheFirstWithoutItsEnd) {
    player.open(media("tone.wav"));
    waitFor([] { return false; }, 500ms);
    player.open(media("bars.avi"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(player.playState(), PlayState::Playing);
    // The first file's end (it was replaced) and its natural end time, half a second on, both
    // pass unseen: the state leaves playing only at the end of the one-second second file. A
    // loaded machine only makes that later.
    ASSERT_TRUE(
        waitFor([&] { return player.playState() != PlayState::Playing; }, testing::deadline));
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.8);

    // Back to back, with no time in between.
    player.open(media("tune.mid"));
    player.open(media("tone.mp3"));
    EXPECT_EQ(player.playState(), PlayState::Playing);
    EXPECT_EQ(player.fileName(), media("tone.mp3"));
}

TEST_F(MpvPlayerTest, TakesThePictureSizePlusTheBarAfterAPut) {
    const double bar = player.barHeight();
    ASSERT_GT(bar, 0);
    player.move(120, 130);
    player.open(media("bars.avi"));
    EXPECT_DOUBLE_EQ(player.width(), twips(320));
    EXPECT_DOUBLE_EQ(player.height(), twips(240) + bar);
    EXPECT_DOUBLE_EQ(player.left(), 120);
    EXPECT_DOUBLE_EQ(player.top(), 130);
    EXPECT_EQ(player.widget()->geometry(),
              QRect(8, 9, 320, 240 + player.widget()->barHeightPixels()));

    player.setShowControls(false);
    player.setShowPositionControls(false);
    EXPECT_DOUBLE_EQ(player.height(), twips(240));
    // Hidden twice is still hidden once.
    player.setShowControls(false);
    EXPECT_DOUBLE_EQ(player.height(), twips(240));

    // With the bar hidden, the next put takes the picture alone; a non-square pixel aspect is
    // corrected.
    player.open(media("narrow.avi"));
    EXPECT_DOUBLE_EQ(player.width(), twips(320));
    EXPECT_DOUBLE_EQ(player.height(), twips(120));

    player.setShowControls(true);
    player.setShowPositionControls(true);
    EXPECT_DOUBLE_EQ(player.height(), twips(120) + bar);

    player.open(media("tone.mp3"));
    EXPECT_DOUBLE_EQ(player.width(), MpvPlayer::audioWidth);
    EXPECT_DOUBLE_EQ(player.height(), MpvPlayer::audioPictureHeight + bar);

    // A failed open leaves the size alone.
    player.open(media("corrupt.mp3"));
    EXPECT_DOUBLE_EQ(player.width(), MpvPlayer::audioWidth);
}

TEST_F(MpvPlayerTest, DisplaySizeTakesEffectAtOnce) {
    player.open(media("bars.avi"));
    player.setDisplaySize(DisplaySize::FullScreen);
    EXPECT_EQ(player.displaySize(), DisplaySize::FullScreen);
    ASSERT_NE(player.widget()->fullScreenWindow(), nullptr);
    EXPECT_TRUE(player.widget()->isFullScreenShown());
    EXPECT_TRUE(player.widget()->fullScreenWindow()->isVisible());

    player.setDisplaySize(DisplaySize::Fitted);
    EXPECT_EQ(player.displaySize(), DisplaySize::Fitted);
    EXPECT_FALSE(player.widget()->isFullScreenShown());
    EXPECT_FALSE(player.widget()->fullScreenWindow()->isVisible());
    EXPECT_EQ(player.widget()->video()->parentWidget(), player.widget());

    // Other sizes are kept as given and show the picture in the control.
    player.setDisplaySize(static_cast<DisplaySize>(2));
    EXPECT_EQ(player.displaySize(), static_cast<DisplaySize>(2));
    EXPECT_FALSE(player.widget()->isFullScreenShown());
}

TEST_F(MpvPlayerTest, FullScreenReturnsToFittedOnItsOwnEsc) {
    player.open(media("bars.avi"));
    player.setDisplaySize(DisplaySize::FullScreen);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // As the platform delivers it: to the window, before any widget of it.
    QCoreApplication::sendEvent(player.widget()->fullScreenWindow()->windowHandle(), &esc);
    EXPECT_EQ(player.displaySize(), DisplaySize::Fitted);
    EXPECT_FALSE(player.widget()->isFullScreenShown());
    // Esc outside full screen does nothing to the display size.
    QCoreApplication::sendEvent(player.widget(), &esc);
    EXPECT_EQ(player.displaySize(), DisplaySize::Fitted);
}

TEST_F(MpvPlayerTest, PathsAreLocalFilesRelativeToTheCurrentFolder) {
    const auto dir = testing::scratch() / "paths";
    std::filesystem::create_directories(dir / "http:");
    std::filesystem::copy_file(media("tone.wav"), dir / "-v");
    std::filesystem::copy_file(media("tone.wav"), dir / "http:" / "x.wav");
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    // What it opened is told as the absolute path (empty for what it did not open).
    struct Case {
        const char* path;
        PlayState state;
        std::string opened;
    };
    const std::string d = dir.string();
    for (const Case& c : {Case{"-v", PlayState::Playing, d + "/-v"},
                          Case{"http://x.wav", PlayState::Playing, d + "/http:/x.wav"},
                          Case{"./http:/x.wav", PlayState::Playing, d + "/http:/x.wav"},
                          Case{"--help", PlayState::NothingOpen, ""},
                          Case{"http://127.0.0.1:9/x.wav", PlayState::NothingOpen, ""},
                          Case{"av://lavfi:sine", PlayState::NothingOpen, ""},
                          Case{"edl://x.wav", PlayState::NothingOpen, ""},
                          Case{"file:x.wav", PlayState::NothingOpen, ""},
                          Case{"memory://RIFF", PlayState::NothingOpen, ""}}) {
        player.open(c.path);
        EXPECT_EQ(player.playState(), c.state) << c.path;
        EXPECT_EQ(player.openedPath(), c.opened) << c.path;
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace player::mpv

namespace player::mpv {
namespace {

// The program's own outputs on a machine with no sound device and no display: audio falls back
// to the null output, so tracks still end on time, and the software renderer draws the picture
// on the offscreen platform.
TEST(MpvPlayerOutputs, DrawsThePictureAndEndsOnTimeWithoutDevices) {
    QWidget window;
    window.resize(800, 600);
    MpvPlayer player(&window, Options{});
    player.open(testing::media("bars.avi"));
    ASSERT_EQ(player.playState(), PlayState::Playing);
    // The second bar from the left of the colour bars is yellow.
    const auto yellowShown = [&] {
        const QImage shot = player.widget()->video()->grab().toImage();
        const QColor c = shot.pixelColor(shot.width() * 3 / 14, shot.height() / 3);
        return c.red() > 150 && c.green() > 150 && c.blue() < 80;
    };
    EXPECT_TRUE(testing::waitFor(yellowShown, testing::deadline));
    // Painted into a window with an alpha channel (a Wayland window's), the picture is opaque
    // everywhere: the renderer's unused byte would otherwise make it transparent.
    {
        QWidget* video = player.widget()->video();
        QImage argb(video->size(), QImage::Format_ARGB32_Premultiplied);
        argb.fill(Qt::transparent);
        video->render(&argb);
        int seeThrough = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                seeThrough += qAlpha(argb.pixel(x, y)) != 0xff;
        EXPECT_EQ(seeThrough, 0) << "of " << argb.width() << "x" << argb.height() << " pixels";
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(testing::waitFor([&] { return player.playState() == PlayState::Stopped; },
                                 testing::deadline));
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.4);

    // Media without a picture shows none, not the last frame of the video before it.
    player.open(testing::media("bars.avi"));
    ASSERT_TRUE(testing::waitFor(yellowShown, testing::deadline));
    player.open(testing::media("tune.mid"));
    EXPECT_EQ(player.playState(), PlayState::Playing);
    EXPECT_TRUE(testing::waitFor([&] { return !yellowShown(); }, testing::deadline));
    EXPECT_TRUE(testing::waitFor([&] { return player.playState() == PlayState::Stopped; },
                                 testing::deadline));
}

} // namespace
} // namespace player::mpv

namespace player::mpv {
namespace {

// The main window may go before the player: the player then plays on without a widget, and
// every operation still answers.
TEST(MpvPlayerLifetime, OutlivesItsParentWindow) {
    for (const bool nullOutputs : {true, false}) {
        auto* window = new QWidget;
        auto player = createPlayer(window, Options{nullOutputs});
        player->open(testing::media("bars.avi"));
        ASSERT_EQ(player->playState(), PlayState::Playing);
        player->setDisplaySize(DisplaySize::FullScreen);
        testing::waitFor([] { return false; }, 200ms);
        delete window;
        EXPECT_EQ(player->playState(), PlayState::Playing);
        player->setDisplaySize(DisplaySize::Fitted);
        player->move(0, 0, 3000, 2000);
        player->setShowControls(false);
        player->setShowPositionControls(false);
        player->open(testing::media("tone.mp3"));
        EXPECT_EQ(player->playState(), PlayState::Playing);
        player->pause();
        EXPECT_EQ(player->playState(), PlayState::Paused);
        testing::waitFor([] { return false; }, 100ms);
        EXPECT_EQ(player->playState(), PlayState::Paused);
    }
}

// Without libmpv the player still answers: puts read 6, the bar's operations do nothing, and the
// program is told once why.
TEST(MpvPlayerLifetime, AnswersWithoutTheEngineAndSaysWhyOnce) {
    QWidget window;
    std::vector<std::string> reasons;
    int ready = 0;
    Options options{.nullOutputs = true};
    options.libraries.mpv = "libpelumo-no-such-engine.so.0";
    options.onUnavailable = [&](const std::string& why) { reasons.push_back(why); };
    options.onReady = [&] { ++ready; };
    MpvPlayer player(&window, options);
    EXPECT_EQ(player.playState(), PlayState::NothingOpen);
    player.open(testing::media("tone.wav"));
    EXPECT_EQ(player.playState(), PlayState::NothingOpen);
    player.play();
    player.pause();
    player.stop();
    player.open(testing::media("tone.mp3"));
    EXPECT_EQ(player.playState(), PlayState::NothingOpen);
    testing::waitFor([&] { return ready > 0; }, testing::deadline);
    EXPECT_EQ(ready, 1);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("libpelumo-no-such-engine"), std::string::npos) << reasons[0];
}

// The engine starts on a thread of its own: a player that goes while it starts, or before the
// start has been taken up, leaves nothing running behind it.
TEST(MpvPlayerLifetime, GoesWhileItsEngineStarts) {
    int ready = 0;
    for (const int waitMs : {0, 300}) {
        SCOPED_TRACE(waitMs);
        QWidget window;
        Options options{.nullOutputs = true};
        options.onReady = [&] { ++ready; };
        auto player = std::make_unique<MpvPlayer>(&window, options);
        player->startEngine();
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        player.reset();
        testing::waitFor([] { return false; }, 50ms);
    }
    EXPECT_EQ(ready, 0);
    // Taken up by the event loop, the start is reported once and a put then plays.
    QWidget window;
    Options options{.nullOutputs = true};
    options.onReady = [&] { ++ready; };
    MpvPlayer player(&window, options);
    player.startEngine();
    ASSERT_TRUE(testing::waitFor([&] { return ready > 0; }, testing::deadline));
    player.open(testing::media("tone.wav"));
    EXPECT_EQ(player.playState(), PlayState::Playing);
    EXPECT_EQ(ready, 1);
}

} // namespace
} // namespace player::mpv
