// A list of three short files played through on the real player with null outputs, driven by
// the program's own poll loop on the Qt clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "player/mpv/engine_support.h"
#include "support/scripted_desktop.h"
#include "toolkit/qt/qt_clock.h"
#include "ui/main_window.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using testing::media;
using testing::waitFor;

struct Start {
    int row;
    std::string path;
    player::PlayState state; // the play state right after the track start
    std::chrono::steady_clock::time_point at;
};

TEST(PlaylistRun, ThreeFilesPlayThroughInOrderAndWrapOneAdvancePerEnd) {
    QWidget client;
    client.resize(800, 600);
    std::unique_ptr<PlacedPlayer> player = createPlayer(&client, Options{.nullOutputs = true});

    toolkit::qt::QtClock clock;
    support::ScriptedDesktop desktop;
    support::FakeFiles files;
    support::FakeRandom random;
    window::MainWindow m(window::Services{desktop, files, random, clock}, *player);
    ui::buildMainWindow(m);
    m.programFolder = "/app";

    const std::vector<std::string> paths = {media("tone.wav"), media("tone.mp3"),
                                            media("bars.avi")};
    std::string plist;
    for (const auto& p : paths) {
        plist += p + "\r\n";
        files.files[p] = ""; // the probe finds it; the player opens the real file
    }
    files.files["/app/Plist.m3u"] = plist + "\r\n";
    files.files["/app/set.ini"] = "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"; // random play off

    // Every track start, as the advance step's selection raises it.
    std::vector<Start> starts;
    auto trackStart = m.titleList.onClick;
    m.titleList.onClick = [&] {
        const int row = m.titleList.listIndex();
        trackStart();
        starts.push_back(
            {row, player->fileName(), player->playState(), std::chrono::steady_clock::now()});
    };

    m.mainForm.load();
    ASSERT_FALSE(m.randomPlayItem.checked());
    ASSERT_EQ(m.titleList.listCount(), 3);

    // The first start comes by itself from start-up's pending request, then one per end.
    const bool wrapped = waitFor([&] { return starts.size() >= 4; }, 2 * testing::deadline);
    // A little longer, so that a doubled advance after the last end would show.
    waitFor([] { return false; }, 300ms);
    clock.stop();

    ASSERT_TRUE(wrapped) << "track starts seen: " << starts.size();
    ASSERT_EQ(starts.size(), 4u) << "a fifth start within 0.3 s of the fourth";
    const int order[] = {0, 1, 2, 0};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        EXPECT_EQ(starts[i].row, order[i]);
        EXPECT_EQ(starts[i].path, paths[order[i]]);
        EXPECT_EQ(starts[i].state, PlayState::Playing);
    }
    // Each track plays through (about a second) before the next starts: an end that came at
    // once, as with audio that has nowhere to go, would make the starts follow each other.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const std::chrono::duration<double> played = starts[i].at - starts[i - 1].at;
        EXPECT_GT(played.count(), 0.6) << "track " << i - 1 << " ended early";
    }
    EXPECT_TRUE(desktop.boxes.empty()) << desktop.boxTexts().front();
    EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), m.advanceQueue.requests());
    EXPECT_EQ(m.advanceQueue.lastAdvancedRow(), 0);
    EXPECT_EQ(m.pathList.listIndex(), 0);
}

} // namespace
} // namespace player::mpv
