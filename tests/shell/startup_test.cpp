/*
 * Checks the program's life from start-up to its end against a simulated desktop, file store,
 * player and clock. A test sets the failures or hooks it needs on the harness first, because
 * h.start takes the text of set.ini and of Plist.m3u and runs the whole start-up before it
 * returns. The checks then read the window, the stored flags and the recorded desktop calls. Tests
 * of the exits usually advance the clock before leaving, since a poll tick copies the window
 * position into the state that the exit writes to set.ini. The later tests cover what the two
 * exits do differently with changed lists, odd flag values and failed writes.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "support/harness.h"

namespace {

using Flags = window::StoredFlags;
using toolkit::TrayRequest;

// The harness keeps its files under these paths: the first argument of h.start ends up in set.ini,
// the second in Plist.m3u.
const std::string settingsPath = "/app/set.ini";
const std::string listPath = "/app/Plist.m3u";

// The lines of a settings file, each ended by CR LF.
std::string lines(std::initializer_list<std::string> values) {
    std::string text;
    for (const auto& v : values)
        text += v + "\r\n";
    return text;
}

// Each comparison adds 0 or 1, so the result is the number of recorded tray calls of that kind.
// The tests compare it with 1 to catch an icon that is added or removed twice as well as one that
// is forgotten.
int trayCount(const support::Harness& h, TrayRequest request) {
    int n = 0;
    for (const auto& call : h.desktop.trayCalls)
        n += call.first == request;
    return n;
}

// With no arguments h.start leaves both files absent, so start-up has to create them: six zero
// lines for the settings and a single empty line for the list.
TEST(Startup, FirstStartInAnEmptyFolderCreatesBothFilesAndStartsNothing) {
    support::Harness h;
    h.start();
    EXPECT_EQ(h.files.files[settingsPath], "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    EXPECT_EQ(h.files.files[listPath], "\r\n");
    EXPECT_EQ(h.m().mainForm.top(), 0);
    EXPECT_EQ(h.m().mainForm.left(), 0);
    EXPECT_EQ(h.m().state.storedFlags, (Flags{0, 0, 0, 0}));
    EXPECT_TRUE(h.m().controlBarItem.checked());
    EXPECT_TRUE(h.m().listPanelItem.checked());
    EXPECT_FALSE(h.m().alwaysOnTopItem.checked());
    // The fourth flag works the other way round from its check mark: a stored 0 leaves random play
    // checked, and a stored 1 unchecks it.
    EXPECT_TRUE(h.m().randomPlayItem.checked());
    EXPECT_FALSE(h.m().state.controlBarHidden);
    EXPECT_FALSE(h.m().trayMenu.visible());
    EXPECT_EQ(trayCount(h, TrayRequest::Add), 1);
    EXPECT_EQ(h.random.seeded, 1);
    // Several ticks pass with the first advance request pending. On an empty list they must open
    // nothing and leave the idle caption in place.
    h.clock.advance(50);
    EXPECT_EQ(h.player.opens(), 0);
    EXPECT_TRUE(support::matches(
        snap(h), support::Snapshot{.listCount = 0, .playlistModified = 0, .caption = "Pelumo"}));
    EXPECT_FALSE(h.desktop.ended);
}

// Files are written at start-up only when they are absent. Both exist here, so the write count
// stays 0 for the list as well as for the settings.
TEST(Startup, AnExistingSettingsFileIsNotRewritten) {
    support::Harness h;
    const std::string text = lines({"1200", "3000", "0", "0", "0", "0"});
    h.start(text, "\r\n");
    EXPECT_EQ(h.files.writes, 0);
    EXPECT_EQ(h.files.files[settingsPath], text);
}

// The other instance has to be announced before h.start, which looks for it. No files are passed
// in, so an empty file store shows that start-up ended before it created its defaults, and the
// disabled poll timer shows that no ticks follow.
TEST(Startup, ASecondInstanceEndsAtOnceTouchingNothing) {
    support::Harness h;
    h.desktop.otherInstance = true;
    h.start();
    EXPECT_TRUE(h.desktop.ended);
    EXPECT_TRUE(h.m().ended);
    EXPECT_TRUE(h.desktop.trayCalls.empty());
    EXPECT_EQ(h.files.writes, 0);
    EXPECT_TRUE(h.files.files.empty());
    EXPECT_FALSE(h.m().pollTimer.enabled());
    h.clock.advance(100);
    EXPECT_EQ(h.m().mainForm.caption(), "Pelumo");
}

TEST(Startup, SixLinesPlaceTheWindowAndApplyTheFlags) {
    support::Harness h;
    h.start(lines({"1200", "3000", "1", "0", "0", "1"}), "\r\n");
    EXPECT_EQ(h.m().mainForm.top(), 1200);
    EXPECT_EQ(h.m().mainForm.left(), 3000);
    // Lines 3 and 4 overwrite what lines 1 and 2 put into slots 0 and 1.
    EXPECT_EQ(h.m().state.storedFlags, (Flags{1, 0, 0, 1}));
    EXPECT_FALSE(h.m().controlBarItem.checked());
    EXPECT_TRUE(h.m().listPanelItem.checked());
    EXPECT_FALSE(h.m().alwaysOnTopItem.checked());
    EXPECT_FALSE(h.m().randomPlayItem.checked());
    EXPECT_TRUE(h.m().state.controlBarHidden);
}

// What each toggle's check mark reads after start-up, for the stored slot values.
struct OptionsCase {
    std::string name;
    std::string file;
    Flags flags;
    // Expected check marks: cot is compared with controlBarItem, lis with listPanelItem and rand
    // with randomPlayItem.
    bool cot, lis, alwaysOnTopItem, rand;
};

class StoredOptions : public ::testing::TestWithParam<OptionsCase> {};

// With no toggle run the marks read true, true, false, true in the order of the slots. A slot
// holding exactly 1 flips its own mark; values such as 2, -1 or 300 stay in storedFlags as read
// but flip nothing.
TEST_P(StoredOptions, OnlyASlotOfExactlyOneRunsItsToggle) {
    const OptionsCase& c = GetParam();
    support::Harness h;
    h.start(c.file, "\r\n");
    EXPECT_EQ(h.m().state.storedFlags, c.flags);
    EXPECT_EQ(h.m().controlBarItem.checked(), c.cot);
    EXPECT_EQ(h.m().listPanelItem.checked(), c.lis);
    EXPECT_EQ(h.m().alwaysOnTopItem.checked(), c.alwaysOnTopItem);
    EXPECT_EQ(h.m().randomPlayItem.checked(), c.rand);
    // The hidden flag must be the opposite of the check mark, so a toggle that changed only one of
    // the two would fail here.
    EXPECT_EQ(h.m().state.controlBarHidden, c.cot ? 0 : 1);
}

// ThreeLines shows how slots overlap: 300 and 1 first land in slots 0 and 1, then the third line
// replaces the 300 with 1, which leaves {1, 1, 0, 0} and runs both toggles. In MoreThanSix the
// three trailing 1s change nothing, because lines after the sixth are not used. No row puts 1 into
// slot 3, so rand is true throughout.
INSTANTIATE_TEST_SUITE_P(
    Files, StoredOptions,
    ::testing::Values(
        OptionsCase{"ListHidden",
                    lines({"100", "200", "0", "1", "0", "0"}),
                    {0, 1, 0, 0},
                    true,
                    false,
                    false,
                    true},
        OptionsCase{"OnTop",
                    lines({"100", "200", "0", "0", "1", "0"}),
                    {0, 0, 1, 0},
                    true,
                    true,
                    true,
                    true},
        OptionsCase{"Two",
                    lines({"100", "200", "2", "2", "2", "2"}),
                    {2, 2, 2, 2},
                    true,
                    true,
                    false,
                    true},
        OptionsCase{"MinusOne",
                    lines({"100", "200", "-1", "-1", "-1", "-1"}),
                    {-1, -1, -1, -1},
                    true,
                    true,
                    false,
                    true},
        OptionsCase{"OneWithBlanks",
                    lines({"100", "200", " 1 ", "\t1", "0", "0"}),
                    {1, 1, 0, 0},
                    false,
                    false,
                    false,
                    true},
        // Text or nothing keeps the slot's earlier value: the window position for slots 0 and
        // 1, zero for slots 2 and 3.
        OptionsCase{"TextAndEmpty",
                    lines({"100", "200", "abc", "", "x", ""}),
                    {100, 200, 0, 0},
                    true,
                    true,
                    false,
                    true},
        // A two-line file leaves the position in slots 0 and 1; exactly 1 then acts as "on".
        OptionsCase{
            "TwoLinesTopOne", lines({"1", "200"}), {1, 200, 0, 0}, false, true, false, true},
        OptionsCase{
            "TwoLinesLeftOne", lines({"300", "1"}), {300, 1, 0, 0}, true, false, false, true},
        OptionsCase{
            "TwoLinesNeitherOne", lines({"300", "400"}), {300, 400, 0, 0}, true, true, false, true},
        OptionsCase{
            "ThreeLines", lines({"300", "1", "1"}), {1, 1, 0, 0}, false, false, false, true},
        OptionsCase{"FiveLines",
                    lines({"300", "400", "0", "0", "1"}),
                    {0, 0, 1, 0},
                    true,
                    true,
                    true,
                    true},
        OptionsCase{"MoreThanSix",
                    lines({"0", "0", "0", "0", "0", "0", "1", "1", "1"}),
                    {0, 0, 0, 0},
                    true,
                    true,
                    false,
                    true}),
    [](const auto& info) { return info.param.name; });

// The window handle is remembered before the options are applied, so the stored always-on-top
// option reaches the z-order call with it; it also disables the full-screen item from the start.
TEST(Startup, AStoredAlwaysOnTopUsesTheWindowHandleAndDisablesFullScreen) {
    support::Harness h;
    h.start(lines({"0", "0", "0", "0", "1", "0"}), "\r\n");
    // Exactly one call is expected. The assertion stops the test when there is none, so that the
    // next line does not index an empty list.
    ASSERT_EQ(h.desktop.topmostCalls.size(), 1u);
    EXPECT_EQ(h.desktop.topmostCalls[0], std::make_pair(h.m().mainForm.handle(), true));
    EXPECT_FALSE(h.m().fullScreenItem.enabled());
}

// The first read has no recovery in the behaviour it follows; here whatever is missing or
// unreadable keeps its first-start default and start-up goes on to the end.
TEST(Startup, AShortOrBrokenSettingsFileStartsWithTheDefaultsForWhatIsMissing) {
    struct Case {
        std::optional<std::string> file;
        bool unreadable;
        double top, left;
    };
    // Each line stands alone: after "abc" or an overlong first line the second still sets the left
    // to 900. A last line needs no line end, as the bare "700" shows. 2147483648 is one above the
    // largest 32-bit signed value, so the top keeps 0 while -5 is accepted. The unreadable and the
    // oversized file both hold valid numbers, so a result of 0, 0 shows that the whole file was
    // refused.
    const Case cases[] = {
        {"", false, 0, 0},
        {lines({"700"}), false, 700, 0},
        {"700", false, 700, 0},
        {lines({"abc", "900"}), false, 0, 900},
        {lines({"abc", "xyz"}), false, 0, 0},
        {lines({"2147483648", "-5"}), false, 0, -5},
        {lines({"1200", "3000", "0", "0", "0", "0"}), true, 0, 0},
        // Beyond its limit: refused as unreadable.
        {lines({"1200", "3000", "0", "0", "0", "0"}) +
             std::string(toolkit::settingsFileLimits.fileBytes, ' '),
         false, 0, 0},
        {lines({std::string(toolkit::settingsFileLimits.lineBytes + 1, '7'), "900"}), false, 0,
         900},
    };
    for (const Case& c : cases) {
        support::Harness h;
        if (c.unreadable)
            h.files.unreadable[settingsPath] = true;
        h.start(c.file, "\r\n");
        const std::string what = c.file.value_or("(missing)");
        EXPECT_EQ(h.m().mainForm.top(), c.top) << what;
        EXPECT_EQ(h.m().mainForm.left(), c.left) << what;
        EXPECT_FALSE(h.desktop.ended) << what;
        EXPECT_TRUE(h.desktop.boxes.empty()) << what;
    }
}

TEST(Startup, AFolderThatCannotBeWrittenStartsWithTheDefaults) {
    support::Harness h;
    // The settings file is absent and cannot be created. Start-up must carry on with zeros and
    // show no box, since a message here would meet the user at every start.
    h.files.unwritable[settingsPath] = true;
    h.start(std::nullopt, "\r\n");
    EXPECT_FALSE(h.files.exists(settingsPath));
    EXPECT_EQ(h.m().mainForm.top(), 0);
    EXPECT_EQ(h.m().state.storedFlags, (Flags{0, 0, 0, 0}));
    EXPECT_TRUE(h.desktop.boxes.empty());
    EXPECT_FALSE(h.desktop.ended);
}

TEST(Startup, PreparesTheControlsBeforeTheStoredOptions) {
    support::Harness h;
    // All flags are 0, so no toggle runs, and the window handle and the drop mode checked below
    // can only come from start-up's own preparation.
    h.start(lines({"0", "0", "0", "0", "0", "0"}), "\r\n");
    EXPECT_EQ(h.m().state.mainWindowHandle, h.m().mainForm.handle());
    EXPECT_EQ(h.m().titleList.dropMode, toolkit::DropMode::Files);
}

// Ticks run while the second read yields: by then the list panel width, the
// window handle and the first request are set, while the options are not applied and the
// lists are still empty.
TEST(Startup, TicksRunWhileTheSecondReadYields) {
    support::Harness h;
    struct Seen {
        std::int32_t advanceRequests, listPanelWidth, mainWindowHandle;
        int listCount;
        bool cotChecked;
        double playerLeft, playerTop;
    };
    // The player was placed at 10, 8 before the options are read.
    std::vector<Seen> seen;
    const double before = h.clock.nowMs();
    // The hook must be in place before h.start, because the yields happen inside it. It records
    // the state first and then advances 5 ms, so the first record shows what start-up itself had
    // set before any of these ticks ran.
    h.desktop.onYield = [&] {
        const auto& m = h.m();
        seen.push_back({m.advanceQueue.requests(), m.shared.listPanelWidth,
                        m.state.mainWindowHandle, m.titleList.listCount(),
                        m.controlBarItem.checked(), h.player.left(), h.player.top()});
        h.clock.advance(5);
    };
    h.start(lines({"100", "200", "1", "0", "0", "0"}), "/m/a.mp3\r\n");
    // Six settings lines give six yields, and at 5 ms each the clock moves by 30. The assertion
    // also guards the access to seen[0].
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(h.clock.nowMs() - before, 30);
    // The first tick may serve the request already (random play consumes it on an empty
    // list), so only the first yield sees it as start-up set it.
    EXPECT_EQ(seen[0].advanceRequests, 1);
    for (const Seen& s : seen) {
        EXPECT_NE(s.listPanelWidth, 0);
        EXPECT_EQ(s.mainWindowHandle, h.m().mainForm.handle());
        EXPECT_EQ(s.listCount, 0);
        // The third settings line is 1, which will uncheck this item. It is still checked at every
        // yield because the flags are applied only after the whole file has been read.
        EXPECT_TRUE(s.cotChecked);
        EXPECT_EQ(s.playerLeft, 10);
        EXPECT_EQ(s.playerTop, 8);
    }
    // Both changes appear only after the last yield: the list has been loaded and the control bar
    // toggle has run.
    EXPECT_EQ(h.m().titleList.listCount(), 1);
    EXPECT_FALSE(h.m().controlBarItem.checked());
}

TEST(Startup, AnExitTakenWhileStartUpYieldsEndsIt) {
    support::Harness h;
    bool exited = false;
    h.desktop.onYield = [&] {
        // The hook would run again at each further yield, so the flag limits it to one click. That
        // keeps the count of one removed icon meaningful.
        if (!exited) {
            exited = true;
            h.m().trayExitItem.click();
        }
    };
    h.start(lines({"100", "200", "1", "1", "0", "0"}), "/m/a.mp3\r\n");
    EXPECT_TRUE(h.desktop.ended);
    // One yield in a six-line file means that reading stopped right after the exit. The flags of 1
    // were not applied and the track was not loaded, so start-up did not go on working on a window
    // that had already ended.
    EXPECT_EQ(h.desktop.yields, 1);
    EXPECT_TRUE(h.m().controlBarItem.checked());
    EXPECT_EQ(h.m().titleList.listCount(), 0);
    EXPECT_EQ(trayCount(h, TrayRequest::Remove), 1);
}

// ---- The exits ---------------------------------------------------------------------------

struct ExitCase {
    std::string name;
    bool close; // the window's close; otherwise the tray popup's exit
    std::string written;
};

// Runs the same test bodies through both ways out, so that what they share is checked for each and
// only the expected file text differs.
class Exit : public ::testing::TestWithParam<ExitCase> {
protected:
    void exit(support::Harness& h) {
        if (GetParam().close)
            h.m().mainForm.userClose();
        else
            h.m().trayExitItem.click();
    }
};

// 2 and -1 apply no toggle; the close clamps 2 to 0, the tray exit keeps it.
TEST_P(Exit, WritesSixLinesThenRemovesTheIconAndEnds) {
    support::Harness h;
    // Eight lines go in and six come out; the two trailing 1s are dropped. The third line shows
    // the difference between the exits: 2 becomes 0 on close and stays 2 from the tray, while -1
    // is kept by both.
    h.start(lines({"1200", "3000", "2", "-1", "0", "0", "1", "1"}), "\r\n");
    h.clock.advance(5);
    exit(h);
    EXPECT_EQ(h.files.files[settingsPath], GetParam().written);
    EXPECT_EQ(trayCount(h, TrayRequest::Remove), 1);
    EXPECT_EQ(h.desktop.trayCalls.back().first, TrayRequest::Remove);
    EXPECT_TRUE(h.desktop.ended);
    EXPECT_TRUE(h.m().ended);
    EXPECT_TRUE(h.desktop.boxes.empty());
}

// The end never waits for an answer: the file stays as it was, one line on the error output
// names it, and the program ends without a box.
TEST_P(Exit, AFileThatCannotBeWrittenIsKeptAndToldInOneLine) {
    support::Harness h;
    const std::string old = lines({"1200", "3000", "0", "0", "0", "0"});
    h.start(old, "\r\n");
    h.clock.advance(5);
    // The window is moved and a tick records the new place, so a write that succeeded would put
    // 5000 and 4000 in the file. Finding the old text afterwards therefore proves that nothing was
    // written.
    h.m().mainForm.move(4000, 5000);
    h.clock.advance(5);
    // Writing is blocked only now, after start-up, so the one problem line expected below belongs
    // to the exit.
    h.files.unwritable[settingsPath] = true;
    exit(h);
    EXPECT_EQ(h.files.files[settingsPath], old);
    // The streamed text is evaluated only when the check fails, which is when boxes[0] exists.
    EXPECT_TRUE(h.desktop.boxes.empty()) << h.desktop.boxes[0].text;
    ASSERT_EQ(h.desktop.problems.size(), 1u);
    EXPECT_NE(h.desktop.problems[0].find(settingsPath), std::string::npos) << h.desktop.problems[0];
    EXPECT_EQ(trayCount(h, TrayRequest::Remove), 1);
    EXPECT_TRUE(h.desktop.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, Exit,
    ::testing::Values(ExitCase{"Close", true, lines({"1200", "3000", "0", "-1", "0", "0"})},
                      ExitCase{"TrayExit", false, lines({"1200", "3000", "2", "-1", "0", "0"})}),
    [](const auto& info) { return info.param.name; });

TEST(Close, WritesThePositionLastSeenInTheNormalState) {
    support::Harness h;
    h.start(lines({"1200", "3000", "0", "0", "0", "0"}), "\r\n");
    h.m().mainForm.move(2400, 1800);
    // This tick stores top 1800 and left 2400 while the window is still normal. The tick after
    // maximizing sees 0, 0 and must not store it; without that second tick the test would pass
    // even if the window state were ignored.
    h.clock.advance(5);
    h.m().mainForm.setWindowState(toolkit::WindowState::Maximized);
    h.m().mainForm.move(0, 0);
    h.clock.advance(5);
    h.m().mainForm.userClose();
    EXPECT_EQ(h.files.files[settingsPath], lines({"1800", "2400", "0", "0", "0", "0"}));
}

TEST(Close, AnUnchangedListShowsNoPrompt) {
    support::Harness h;
    h.start(lines({"0", "0", "0", "0", "0", "0"}), "/m/a.mp3\r\n/m/b.mp3\r\n");
    const std::string list = h.files.files[listPath];
    // Loading the list at start-up must not count as a change, otherwise every close would ask
    // about saving.
    h.m().mainForm.userClose();
    EXPECT_TRUE(h.desktop.boxes.empty());
    EXPECT_EQ(h.files.files[listPath], list);
    EXPECT_TRUE(h.desktop.ended);
}

TEST(Close, AChangedListIsOfferedForSaving) {
    struct Case {
        toolkit::MsgAnswer answer;
        std::string list;
    };
    const Case cases[] = {
        {toolkit::MsgAnswer::Ok, "/m/a.mp3\r\n/m/b.mp3\r\n\r\n"},
        {toolkit::MsgAnswer::Cancel, "/m/a.mp3\r\n"},
    };
    for (const Case& c : cases) {
        support::Harness h;
        h.start(lines({"0", "0", "0", "0", "0", "0"}), "/m/a.mp3\r\n");
        h.m().playlist.append("/m/b.mp3", "b.mp3");
        h.m().state.playlistModified = true;
        // The answer is queued before the close, because the prompt opens and is answered inside
        // userClose.
        h.desktop.boxAnswers.push_back({c.answer, {}});
        h.m().mainForm.userClose();
        ASSERT_EQ(h.desktop.boxes.size(), 1u);
        const auto& box = h.desktop.boxes[0];
        // The text says that the list has changed and asks whether to overwrite Plist.m3u; the
        // title means "confirmation".
        EXPECT_EQ(box.text, "リストに変更がありますPlist.m3uに上書き保存しますか？");
        EXPECT_EQ(box.title, "確認");
        EXPECT_EQ(box.icon, toolkit::MsgIcon::None);
        EXPECT_EQ(box.buttons, toolkit::MsgButtons::OkCancel);
        EXPECT_EQ(box.defaultButton, 0);
        EXPECT_EQ(h.files.files[listPath], c.list);
        // Either answer goes on with the settings write, the icon and the end.
        EXPECT_EQ(h.files.files[settingsPath], lines({"0", "0", "0", "0", "0", "0"}));
        EXPECT_EQ(trayCount(h, TrayRequest::Remove), 1);
        EXPECT_TRUE(h.desktop.ended);
    }
}

TEST(Close, ASaveThatFailsStillLetsTheProgramClose) {
    support::Harness h;
    h.start(lines({"0", "0", "0", "0", "0", "0"}), "\r\n");
    h.m().mainForm.move(300, 100);
    h.clock.advance(5);
    h.m().playlist.append("/m/b.mp3", "b.mp3");
    h.m().state.playlistModified = true;
    h.files.unwritable[listPath] = true;
    h.m().mainForm.userClose();
    // The first box is the prompt and the second reports the failed save. Neither stops the close:
    // the settings are still written, with top 100 and left 300 from the move above.
    EXPECT_EQ(h.desktop.boxes.size(), 2u);
    EXPECT_EQ(h.files.files[listPath], "\r\n");
    EXPECT_EQ(h.files.files[settingsPath], lines({"100", "300", "0", "0", "0", "0"}));
    EXPECT_EQ(trayCount(h, TrayRequest::Remove), 1);
    EXPECT_TRUE(h.desktop.ended);
}

// A folder where nothing can be written (a read-only home): the files are read and used, the
// user's own save says in its box that it failed, and the end says it of set.ini in one line.
TEST(ReadOnlyFolder, TheFilesAreUsedAndEachFailedWriteIsToldOnce) {
    support::Harness h;
    h.files.unwritable[settingsPath] = true;
    h.files.unwritable[listPath] = true;
    // Slots 1 and 3 hold 1, so the list panel and random play are both off after start-up. This
    // shows that the files were really read and not replaced by defaults.
    const std::string settings = lines({"0", "0", "0", "1", "0", "1"});
    h.start(settings, "/m/a.mp3\r\n/m/b.mp3\r\n");
    EXPECT_EQ(h.m().titleList.listCount(), 2);
    EXPECT_FALSE(h.m().listPanelItem.checked());
    EXPECT_FALSE(h.m().randomPlayItem.checked());
    h.m().saveListItem.click();
    EXPECT_EQ(h.desktop.boxTexts(), std::vector<std::string>{"Plist.m3u を保存できませんでした"});
    h.m().trayExitItem.click();
    // The count stays at the one box from the user's save. The tray exit does not try to save the
    // list, and it reports the failed settings write as a problem line instead of a box.
    EXPECT_EQ(h.desktop.boxes.size(), 1u);
    EXPECT_EQ(h.desktop.problems.size(), 1u);
    EXPECT_EQ(h.files.files[settingsPath], settings);
    EXPECT_TRUE(h.desktop.ended);
}

TEST(Close, TicksGoOnWhileThePromptIsOpen) {
    support::Harness h;
    h.start(lines({"0", "0", "0", "0", "0", "0"}), "\r\n");
    // The flag alone brings up the prompt; the list itself has not been changed here.
    h.m().state.playlistModified = true;
    bool tickedWhileOpen = false;
    // The second member of the answer runs while the box is open. It moves the window and lets a
    // tick pass, and the flag it sets also proves that the prompt appeared at all.
    h.desktop.boxAnswers.push_back({toolkit::MsgAnswer::Cancel, [&] {
                                        h.m().mainForm.move(600, 900);
                                        h.clock.advance(5);
                                        tickedWhileOpen = h.m().state.positionToStore.top == 900;
                                    }});
    h.m().mainForm.userClose();
    EXPECT_TRUE(tickedWhileOpen);
    // The position comes from the move made during the prompt, so the settings text has to be put
    // together after the box is closed, not before it opens.
    EXPECT_EQ(h.files.files[settingsPath], lines({"900", "600", "0", "0", "0", "0"}));
}

// The same changed list that makes the window's close ask is dropped here: this exit neither shows
// a box nor writes Plist.m3u.
TEST(TrayExit, LosesListChangesWithoutAPrompt) {
    support::Harness h;
    h.start(lines({"0", "0", "0", "0", "0", "0"}), "/m/a.mp3\r\n");
    h.m().playlist.append("/m/b.mp3", "b.mp3");
    h.m().state.playlistModified = true;
    h.m().trayExitItem.click();
    EXPECT_TRUE(h.desktop.boxes.empty());
    EXPECT_EQ(h.files.files[listPath], "/m/a.mp3\r\n");
    EXPECT_TRUE(h.desktop.ended);
}

TEST(Close, MoreThanSixLinesAreWrittenBackAsSix) {
    support::Harness h;
    h.start(lines({"10", "20", "0", "0", "0", "0", "9", "9", "9"}), "\r\n");
    h.clock.advance(5);
    h.m().mainForm.userClose();
    // Only the position and the four slots are written, so the three 9s are gone and the next
    // start reads a file of six lines.
    EXPECT_EQ(h.files.files[settingsPath], lines({"10", "20", "0", "0", "0", "0"}));
}

TEST(Close, ATwoLineFileBecomesSixWellFormedLines) {
    support::Harness h;
    h.start(lines({"1500", "2500"}), "\r\n");
    h.clock.advance(5);
    h.m().mainForm.userClose();
    EXPECT_EQ(h.files.files[settingsPath], lines({"1500", "2500", "0", "0", "0", "0"}));
}

} // namespace
