#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "player/fake/fake_player.h"
#include "support/printers.h"
#include "support/scripted_desktop.h"
#include "support/virtual_clock.h"
#include "ui/main_window.h"

namespace support {

// A main window on the fake player, the virtual clock, the scripted desktop and files in memory.
// The program's folder is "/app". Nothing runs until a test loads the window or calls a handler.
struct Harness {
    Harness();
    VirtualClock clock;
    ScriptedDesktop desktop;
    FakeFiles files;
    FakeRandom random;
    player::FakePlayer player{[this] { return clock.nowMs(); }};
    std::unique_ptr<window::MainWindow> window;
    window::MainWindow& m() { return *window; }

    // Puts rows into both lists (path, title) without running any handler.
    void rows(std::initializer_list<std::pair<std::string, std::string>> items);
    // Runs the Load event (start-up) with set.ini and Plist.m3u as given (nullopt: missing).
    void start(std::optional<std::string> settings = std::nullopt,
               std::optional<std::string> defaultList = std::nullopt);
};

// A snapshot of what most tests assert. Each field is optional and a missing one matches
// anything, so a test states only what it is about:
// EXPECT_TRUE(matches(snap(h), Snapshot{.lastAdvancedRow = 2, .advanceRequests = 2})) compares
// only the fields given.
struct Snapshot {
    // Each field has its own initializer, so a designated initializer may name only some.
    std::optional<int> lastAdvancedRow{}, advanceRequests{}, listIndex{}, listCount{};
    std::optional<bool> playlistModified{};
    std::optional<toolkit::WindowState> windowState{};
    std::optional<double> formWidth{}, formHeight{}, playerWidth{}, playerHeight{}, playerLeft{};
    std::optional<std::string> caption{}, fileName{};
    // True when every field that both snapshots hold is equal.
    bool matches(const Snapshot& other) const;
};
Snapshot snap(Harness& h);
::testing::AssertionResult matches(const Snapshot& actual, const Snapshot& expected);
std::ostream& operator<<(std::ostream& os, const Snapshot& s);

} // namespace support
