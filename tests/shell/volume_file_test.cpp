/*
 * Checks that volume and mute pass from one run to the next through a small text file, and that a
 * bad file leads to the defaults. The first test works on parseVolumeFile and volumeFileText
 * alone; the others run whole start-ups and ends through the harness, with files held in memory.
 * In those, stateFolder must be set before start(), since start-up looks for the file there, and
 * ending the run writes it.
 */
#include "shell/volume_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "support/harness.h"

namespace {

using shell::StoredVolume;

// This is the stateFolder "/state/pelumo" that the tests set, plus the file name; the two must
// change together.
const std::string volumePath = "/state/pelumo/volume";

TEST(VolumeFile, ReadsOnlyWhatItWrites) {
    using Lines = std::vector<std::string>;
    // The parser takes exactly two lines, volume first, with plain digits from 0 to 100 and a mute
    // of 0 or 1. An extra empty line, a space or a number too big for an int makes it refuse the
    // whole file; 101 is not clamped to 100.
    const std::vector<std::pair<Lines, std::optional<StoredVolume>>> cases = {
        {{"volume=40", "muted=0"}, StoredVolume{40, false}},
        {{"volume=0", "muted=1"}, StoredVolume{0, true}},
        {{"volume=100", "muted=0"}, StoredVolume{100, false}},
        {{}, std::nullopt},
        {{"volume=40"}, std::nullopt},
        {{"muted=0", "volume=40"}, std::nullopt},
        {{"volume=101", "muted=0"}, std::nullopt},
        {{"volume=-1", "muted=0"}, std::nullopt},
        {{"volume=40", "muted=2"}, std::nullopt},
        {{"volume=", "muted=0"}, std::nullopt},
        {{"volume=4x", "muted=0"}, std::nullopt},
        {{"volume= 40", "muted=0"}, std::nullopt},
        {{"volume=99999999999999999999", "muted=0"}, std::nullopt},
        {{"volume=40", "muted=0", ""}, std::nullopt},
        {{"\xff\xfe", "\x01"}, std::nullopt},
    };
    for (const auto& [lines, stored] : cases) {
        SCOPED_TRACE(::testing::PrintToString(lines));
        EXPECT_EQ(shell::parseVolumeFile(lines), stored);
    }
    for (const StoredVolume stored : {StoredVolume{40, false}, StoredVolume{0, true}}) {
        const std::string text = shell::volumeFileText(stored);
        EXPECT_EQ(text.back(), '\n');
        std::vector<std::string> lines;
        // Splits at the newlines: for "volume=40\nmuted=0\n" the position goes 0, 10, 18 and stops
        // at the size. The closing newline must be there, since each step moves on from the
        // newline it finds.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        EXPECT_EQ(shell::parseVolumeFile(lines), stored) << text;
    }
}

// A run that sets the volume and the mute, ended one way or the other, and the next start.
TEST(VolumeFile, TheVolumeAndTheMuteLastFromOneRunToTheNext) {
    const std::vector<std::pair<const char*, std::function<void(window::MainWindow&)>>> ends = {
        {"the close box", [](window::MainWindow& m) { m.mainForm.userClose(); }},
        {"the tray's exit", [](window::MainWindow& m) { m.trayExitItem.click(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        support::Harness first;
        first.m().stateFolder = "/state/pelumo";
        first.start();
        EXPECT_EQ(first.player.volume(), 100);
        EXPECT_FALSE(first.player.muted());
        first.player.setVolume(40);
        first.player.setMuted(true);
        end(first.m());
        ASSERT_TRUE(first.desktop.ended);
        EXPECT_EQ(first.files.files[volumePath], "volume=40\nmuted=1\n");
        EXPECT_EQ(first.files.files["/app/set.ini"], "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n")
            << "set.ini keeps its six lines";

        support::Harness next;
        next.m().stateFolder = "/state/pelumo";
        // The volume file is all that passes from the first harness to the second, so 40 and muted
        // can only have come from it.
        next.files.files[volumePath] = first.files.files[volumePath];
        next.start();
        EXPECT_EQ(next.player.volume(), 40);
        EXPECT_TRUE(next.player.muted());
    }
}

// Whatever is wrong with the file, the start goes on with the defaults and says nothing, and an
// end that cannot write it ends all the same.
TEST(VolumeFile, AFileThatIsMissingUnreadableOrGarbledMeansTheDefaults) {
    const std::vector<std::pair<const char*, std::function<void(support::Harness&)>>> cases = {
        {"missing", [](support::Harness&) {}},
        {"unreadable",
         [](support::Harness& h) {
             h.files.files[volumePath] = "volume=40\nmuted=1\n";
             h.files.unreadable[volumePath] = true;
         }},
        {"breaks off while read",
         [](support::Harness& h) {
             // The content is well formed, so only the failing read can lead to the defaults.
             h.files.files[volumePath] = "volume=40\nmuted=1\n";
             h.files.readFailsAfter[volumePath] = 1;
         }},
        {"a folder", [](support::Harness& h) { h.files.folders[volumePath] = true; }},
        {"garbled", [](support::Harness& h) { h.files.files[volumePath] = "volume=loud\n"; }},
        {"long",
         [](support::Harness& h) { h.files.files[volumePath] = std::string(1 << 20, 'x'); }},
    };
    for (const auto& [name, setUp] : cases) {
        SCOPED_TRACE(name);
        support::Harness h;
        h.m().stateFolder = "/state/pelumo";
        // Runs before start(), so the fault is in place when start-up reads the file.
        setUp(h);
        h.start();
        EXPECT_EQ(h.player.volume(), 100);
        EXPECT_FALSE(h.player.muted());
        EXPECT_TRUE(h.desktop.boxes.empty());
        h.files.unwritable[volumePath] = true;
        h.m().mainForm.userClose();
        EXPECT_TRUE(h.desktop.ended);
        EXPECT_TRUE(h.desktop.boxes.empty());
        // Exactly one entry: the failed save is noted once, and the bad file at start-up added
        // nothing.
        EXPECT_EQ(
            h.desktop.problems,
            std::vector<std::string>{"the volume was not saved (cannot write " + volumePath + ")"});
    }
}

} // namespace
