/*
 * Builds the main window on fakes and gives tests a way to compare its state. A test makes a
 * Harness, prepares files or rows, calls start() or a handler, and hands the result of snap() to
 * matches(). That leaves the comparison to Snapshot::matches and prints both sides through
 * operator<< when it fails.
 */
#include "support/harness.h"

#include <ostream>

namespace support {

// The window is built from the fakes and the player, so it is made in the body, once those members
// exist. The folder set here must agree with the /app paths that start() fills.
Harness::Harness() {
    window = ui::makeMainWindow({desktop, files, random, clock}, player);
    window->programFolder = "/app";
}

void Harness::rows(std::initializer_list<std::pair<std::string, std::string>> items) {
    for (const auto& [path, title] : items)
        window->playlist.append(path, title);
}

void Harness::start(std::optional<std::string> settings, std::optional<std::string> defaultList) {
    // With nullopt no entry is written, so a file that a test put there itself stays. Both files
    // must be in place before load() runs start-up.
    if (settings)
        files.files["/app/set.ini"] = *settings;
    if (defaultList)
        files.files["/app/Plist.m3u"] = *defaultList;
    window->mainForm.load();
}

namespace {
// A missing value on either side counts as equal, unlike optional's own ==: 2 against nullopt
// matches, 2 against 3 does not.
template <class T> bool same(const std::optional<T>& a, const std::optional<T>& b) {
    return !a || !b || *a == *b;
}
} // namespace

bool Snapshot::matches(const Snapshot& o) const {
    return same(lastAdvancedRow, o.lastAdvancedRow) && same(advanceRequests, o.advanceRequests) &&
           same(listIndex, o.listIndex) && same(listCount, o.listCount) &&
           same(playlistModified, o.playlistModified) && same(windowState, o.windowState) &&
           same(formWidth, o.formWidth) && same(formHeight, o.formHeight) &&
           same(playerWidth, o.playerWidth) && same(playerHeight, o.playerHeight) &&
           same(playerLeft, o.playerLeft) && same(caption, o.caption) && same(fileName, o.fileName);
}

Snapshot snap(Harness& h) {
    auto& m = h.m();
    Snapshot s;
    s.lastAdvancedRow = m.advanceQueue.lastAdvancedRow();
    s.advanceRequests = m.advanceQueue.requests();
    s.listIndex = m.titleList.listIndex();
    s.listCount = m.titleList.listCount();
    s.playlistModified = m.state.playlistModified;
    s.windowState = m.mainForm.windowState();
    s.formWidth = m.mainForm.width();
    s.formHeight = m.mainForm.height();
    // The qualified call picks PlacedPlayer's own width(), and height() below, whatever FakePlayer
    // declares under those names.
    s.playerWidth = h.player.PlacedPlayer::width();
    s.playerHeight = h.player.PlacedPlayer::height();
    s.playerLeft = h.player.left();
    s.caption = m.mainForm.caption();
    s.fileName = h.player.fileName();
    return s;
}

std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    // Skips fields without a value, so an expected snapshot prints just what the test stated.
    auto f = [&os](const char* name, const auto& v) {
        if (v)
            os << name << "=" << *v << " ";
    };
    os << "{ ";
    f("lastAdvancedRow", s.lastAdvancedRow);
    f("advanceRequests", s.advanceRequests);
    f("listIndex", s.listIndex);
    f("listCount", s.listCount);
    f("playlistModified", s.playlistModified);
    // The state is printed as its number through a cast, which f does not do.
    if (s.windowState)
        os << "windowState=" << static_cast<int>(*s.windowState) << " ";
    f("formWidth", s.formWidth);
    f("formHeight", s.formHeight);
    f("playerWidth", s.playerWidth);
    f("playerHeight", s.playerHeight);
    f("playerLeft", s.playerLeft);
    f("caption", s.caption);
    f("fileName", s.fileName);
    return os << "}";
}

::testing::AssertionResult matches(const Snapshot& actual, const Snapshot& expected) {
    if (actual.matches(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "snapshot " << actual << "\n does not match " << expected;
}

} // namespace support
