/*
 * Pins down when the toolkit's handlers run and how they nest, together with its failure skipping
 * and line splitting. List box clicks and form resizes run inside the assignment that causes them,
 * so a handler that assigns again is re-entered before it has finished. Most of these tests write
 * a log and compare its whole order. Timers are attached to a virtual clock, so ticks come from
 * advance() and their times are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_desktop.h"
#include "support/virtual_clock.h"
#include "toolkit/failure.h"
#include "toolkit/form.h"
#include "toolkit/list_box.h"
#include "toolkit/text_lines.h"
#include "toolkit/timer.h"

using toolkit::Failure;

TEST(ListBox, SelectionByCodeRunsClickBeforeReturningAndNests) {
    toolkit::ListBox list("titleList");
    for (const char* s : {"a", "b", "c"})
        list.addItem(s);
    std::vector<std::string> log;
    list.onClick = [&] {
        log.push_back("click " + list.text());
        // A click handler that selects again runs the nested click inside this one.
        if (list.listIndex() == 0)
            list.setListIndex(2);
        log.push_back("end " + list.text());
    };
    list.setListIndex(0);
    log.push_back("returned");
    // Selecting row 0 logs "click a", then the handler selects row 2 and the nested run logs
    // "click c" and "end c". The outer run goes on and reads the text anew, which is now "c",
    // hence the second "end c".
    EXPECT_EQ(log, (std::vector<std::string>{"click a", "click c", "end c", "end c", "returned"}));
}

TEST(ListBox, SelectingTheSelectedRowRunsClickAgain) {
    toolkit::ListBox list("titleList");
    list.addItem("a");
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    list.setListIndex(0);
    // The index does not change here, yet the click must run, so a shortcut for equal values in
    // setListIndex would break this.
    list.setListIndex(0);
    EXPECT_EQ(clicks, 2);
}

TEST(ListBox, RowsThatDoNotExistFailAndChangeNothing) {
    toolkit::ListBox list("titleList");
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    EXPECT_THROW(list.setListIndex(0), Failure); // empty list
    list.addItem("a");
    EXPECT_THROW(list.setListIndex(1), Failure);
    // Only -1 stands for no selection; other negative rows fail like rows past the end.
    EXPECT_THROW(list.setListIndex(-2), Failure);
    EXPECT_THROW(list.removeItem(3), Failure);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(clicks, 0);
    list.setListIndex(-1); // no row selected is allowed and clicks nothing
    EXPECT_EQ(clicks, 0);
}

TEST(ListBox, RemovalKeepsTheSelectedItemOrLeavesNoneSelected) {
    toolkit::ListBox list("titleList");
    for (const char* s : {"a", "b", "c"})
        list.addItem(s);
    list.setListIndex(2);
    // The selected "c" moves from row 2 to row 1, and the selection has to follow the item, not
    // the number.
    list.removeItem(0);
    EXPECT_EQ(list.text(), "c");
    // Row 1 is now "c" itself, so this removes the selected item, and "b" does not inherit the
    // selection.
    list.removeItem(1);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.text(), "");
    // Selects the remaining "b" so that clear() has a selection to drop.
    list.setListIndex(0);
    list.clear();
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.listCount(), 0);
}

TEST(Form, EverySizeOrStateAssignmentRunsResizeBeforeReturning) {
    toolkit::Form form("mainForm", 1);
    std::vector<std::string> log;
    form.onResize = [&] {
        log.push_back("resize " + std::to_string(static_cast<int>(form.width())) + "x" +
                      std::to_string(static_cast<int>(form.height())) + " s" +
                      std::to_string(static_cast<int>(form.windowState())));
        // A resize handler that corrects the size runs nested for the corrected size.
        if (form.height() < 1200)
            form.setHeight(1200);
    };
    form.setWidth(3000);
    form.setWidth(3000); // the same value still raises it
    form.setHeight(500);
    form.setWindowState(toolkit::WindowState::Maximized);
    log.push_back("done");
    // The height starts at 0, so the first width logs 3000x0 and the nested correction 3000x1200.
    // The repeated width logs one line, as the height is already right. Height 500 again logs two,
    // and maximizing logs one with state 2. The nesting ends at depth two because 1200 is no
    // longer below the minimum.
    EXPECT_EQ(log,
              (std::vector<std::string>{"resize 3000x0 s0", "resize 3000x1200 s0",
                                        "resize 3000x1200 s0", "resize 3000x500 s0",
                                        "resize 3000x1200 s0", "resize 3000x1200 s2", "done"}));
}

TEST(Form, MovingDoesNotResize) {
    toolkit::Form form("mainForm", 1);
    int resizes = 0;
    form.onResize = [&] { ++resizes; };
    form.move(100, 200);
    form.setLeft(5);
    EXPECT_EQ(resizes, 0);
    // A negative size is refused before the handler runs, so the count stays at 0.
    EXPECT_THROW(form.setWidth(-1), Failure);
    EXPECT_EQ(resizes, 0);
}

TEST(SkipFailures, SkipsFailingStatementsAndCountsFailingTestsAsMet) {
    toolkit::SkipFailures guard;
    std::vector<std::string> log;
    auto fails = []() -> int { throw Failure("x"); };
    guard.run([&] { log.push_back("1"); });
    // A failure abandons the rest of its own statement block, so "never" is not logged, but the
    // next run() goes ahead.
    guard.run([&] {
        fails();
        log.push_back("never");
    });
    guard.run([&] { log.push_back("3"); });
    // The failure strikes before the comparison has a value, and holds() then answers true, so the
    // "then" branch is taken.
    if (guard.holds([&] { return fails() == 2; }))
        log.push_back("then");
    else
        log.push_back("else");
    if (guard.holds([] { return false; }))
        log.push_back("then2");
    else
        log.push_back("else2");
    EXPECT_EQ(log, (std::vector<std::string>{"1", "3", "then", "else2"}));
    // One failure from run() and one from holds(); a test that is merely false is not counted.
    EXPECT_EQ(guard.failures(), 2);
    // Only Failure is caught.
    EXPECT_THROW(guard.run([] { throw std::logic_error("bug"); }), std::logic_error);
}

TEST(Timer, TicksInOrderAndKeepsPhaseWhenReEnabled) {
    support::VirtualClock clock;
    toolkit::Timer fast("pollTimer", 5, true), slow("blinkTimer", 300, true);
    fast.attach(clock);
    slow.attach(clock);
    std::vector<double> slowTicks;
    int fastTicks = 0;
    // The fast timer re-enables the slow one on every tick, as the poll loop does.
    fast.onTimer = [&] {
        ++fastTicks;
        // Enabling a timer that is already running must not restart its period. If it did, the
        // slow timer would be put off every 5 ms and never reach its 300 ms.
        slow.setEnabled(true);
    };
    slow.onTimer = [&] { slowTicks.push_back(clock.nowMs()); };
    clock.advance(905);
    // 905 ms hold 181 periods of 5 ms.
    EXPECT_EQ(fastTicks, 181);
    EXPECT_EQ(slowTicks, (std::vector<double>{300, 600, 900}));
    fast.setEnabled(false);
    slow.setEnabled(false);
    clock.advance(100);
    slow.setEnabled(true); // a stopped timer starts a new period
    clock.advance(300);
    // The clock stood at 905 + 100 = 1005 when the timer was enabled again, so its next tick is at
    // 1305, not at the old phase's 1200.
    EXPECT_EQ(slowTicks.back(), 1305);
}

TEST(Timer, KeepsTickingWhileAModalBoxIsOpen) {
    support::VirtualClock clock;
    support::ScriptedDesktop desktop;
    toolkit::Timer poll("pollTimer", 5, true);
    poll.attach(clock);
    int ticks = 0, ticksInsideBox = 0;
    bool boxShown = false;
    poll.onTimer = [&] {
        ++ticks;
        // Only the first tick opens a box; without the flag each tick inside the box would open
        // another.
        if (!boxShown) {
            boxShown = true;
            // The box stays open for 50 ms of ticks; the same timer re-enters meanwhile.
            desktop.boxAnswers.push_back({toolkit::MsgAnswer::Ok, [&] {
                                              // Runs while messageBox() has not yet returned, so
                                              // these ticks are nested in the handler's first
                                              // call.
                                              const int before = ticks;
                                              clock.advance(50);
                                              ticksInsideBox = ticks - before;
                                          }});
            desktop.messageBox({"text", "title"});
        }
    };
    clock.advance(5);
    EXPECT_EQ(ticksInsideBox, 10);
    // The tick that opened the box plus the 50 / 5 = 10 that ran inside it.
    EXPECT_EQ(ticks, 11);
    clock.advance(5);
    EXPECT_EQ(ticks, 12);
}

TEST(LineSplitter, EndsLinesAtCrLfLoneCrAndLoneLf) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A line end at the end of the text starts no further line, and LF followed by CR is two ends
    // with an empty line between. The byte order mark is dropped only at the start of the text;
    // elsewhere it stays part of the line.
    const std::vector<Case> cases = {
        {"", {}},
        {"\r\n", {""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\xEF\xBB\xBFx\r\n", {"x"}},
        {"x\xEF\xBB\xBF", {"x\xEF\xBB\xBF"}},
    };
    for (const auto& c : cases) {
        toolkit::LineSplitter split(c.text);
        std::vector<std::string> got;
        while (!split.atEnd())
            got.emplace_back(split.next());
        EXPECT_EQ(got, c.lines) << "text: " << c.text;
    }
}

// A line longer than the limit reads as an empty one, wherever it stands and however it ends;
// the lines around it keep their places, and a line of exactly the limit is kept.
TEST(LineSplitter, ALineLongerThanTheLimitReadsEmptyAndTheOthersKeepTheirPlaces) {
    // With the limit of 4 used below, one is exactly at the limit and the other is one byte over.
    const std::string four(4, 'x'), five(5, 'y');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        // Tells overlong lines from lines that were empty in the text, as both read as "".
        std::size_t skipped;
    };
    // In the last row the text is 7 bytes long, but the 3 of the byte order mark do not count
    // towards the limit, so the line is kept.
    const std::vector<Case> cases = {
        {four + "\r\n" + five + "\r\nz", {four, "", "z"}, 1},
        {five, {""}, 1},
        {"a\r" + five + "\n" + five + "\r\n", {"a", "", ""}, 2},
        {"\xEF\xBB\xBF" + four, {four}, 0},
    };
    for (const auto& c : cases) {
        toolkit::LineSplitter split(c.text, 4);
        std::vector<std::string> got;
        while (!split.atEnd())
            got.emplace_back(split.next());
        EXPECT_EQ(got, c.lines) << "text: " << c.text;
        EXPECT_EQ(split.skippedLines(), c.skipped) << "text: " << c.text;
    }
}
