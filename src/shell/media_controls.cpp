/*
 * Carries out what a desktop's media controls and the keyboard's media keys ask, by driving the
 * player, the menu items and the playback functions of the window passed in; nothing is kept here
 * between calls. Seeking works on whole microseconds: the player's seconds are converted on the
 * way in, checked against the track's length, and turned back into seconds only for the final
 * seek. An opened URI takes the command line's path through readOperand and is then narrowed to
 * the kinds the drop takes.
 */
#include "shell/media_controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "playback/player_input.h"
#include "playback/track_advance.h"
#include "player/media_player.h"
#include "playlist/file_drop.h"
#include "shell/tray_icon.h"
#include "window/main_window.h"

namespace shell {

namespace {

constexpr std::int64_t farthest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t earliest = std::numeric_limits<std::int64_t>::min();

std::int64_t microseconds(double seconds) {
    // Rounding is defined only within the 64-bit range, which no track reaches.
    const double us = seconds * 1e6;
    // Negated so that NaN lands here too and gives 0. The bound is 2^63 because the largest 64-bit
    // integer has no exact double.
    if (!(us < 0x1p63))
        return us > 0 ? farthest : 0;
    return std::llround(std::max(0.0, us));
}

// The desktop's offsets are any 64-bit number: a sum beyond the range is its nearest end.
std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    // Comparing against a difference keeps the check itself from overflowing: with b at farthest
    // and a at 5, 5 > 0 holds and the sum is never formed.
    if (b > 0 && a > farthest - b)
        return farthest;
    if (b < 0 && a < earliest - b)
        return earliest;
    return a + b;
}

void seekTo(window::MainWindow& m, std::int64_t position) {
    m.player.seek(double(position) / 1e6);
}

} // namespace

void playFromControls(window::MainWindow& m) {
    m.player.play();
}

void pauseFromControls(window::MainWindow& m) {
    m.player.pause();
}

void playPauseFromControls(window::MainWindow& m) {
    playback::togglePause(m);
}

void stopFromControls(window::MainWindow& m) {
    m.player.stop();
}

void nextFromControls(window::MainWindow& m) {
    m.nextItem.click();
}

void previousFromControls(window::MainWindow& m) {
    playback::startPreviousTrack(m);
}

bool answerMediaKey(window::MainWindow& m, const toolkit::KeyPress& key) {
    using toolkit::Key;
    // The switch only chooses the command, so that the modifier and repeat checks below apply to
    // all five keys alike.
    void (*command)(window::MainWindow&) = nullptr;
    switch (key.key) {
    case Key::MediaPlay:
        command = playPauseFromControls;
        break;
    case Key::MediaPause:
        command = pauseFromControls;
        break;
    case Key::MediaStop:
        command = stopFromControls;
        break;
    case Key::MediaNext:
        command = nextFromControls;
        break;
    case Key::MediaPrevious:
        command = previousFromControls;
        break;
    default:
        return false;
    }
    if (key.modified)
        return false;
    // A repeat still counts as answered; otherwise the callers would pass it on to the player's
    // own keys.
    if (!key.repeated)
        command(m);
    return true;
}

bool answerMainWindowKey(window::MainWindow& m, const toolkit::KeyPress& key) {
    return answerMediaKey(m, key) || playback::answerKey(m, key);
}

bool answerFullScreenKey(window::MainWindow& m, const toolkit::KeyPress& key) {
    return answerMediaKey(m, key) || playback::answerFullScreenKey(m, key);
}

bool controlsCanSeek(window::MainWindow& m) {
    return player::isPlayingOrPaused(m.player.playState()) && m.player.seekable();
}

std::int64_t controlsPosition(window::MainWindow& m) {
    return player::isPlayingOrPaused(m.player.playState()) ? microseconds(m.player.position()) : 0;
}

// A result of 0 makes both seek functions skip their check against the end.
std::int64_t controlsLength(window::MainWindow& m) {
    const double length = m.player.length();
    return length > 0 ? microseconds(length) : 0;
}

// At 170 s of a 180 s track, +15 s gives 185000000 > 180000000 and goes to the next track, while
// +10 s lands exactly on the end and is still a move. At 4 s, -10 s becomes 0.
SeekOutcome seekFromControls(window::MainWindow& m, std::int64_t offset) {
    if (!controlsCanSeek(m))
        return SeekOutcome::Nothing;
    const std::int64_t length = controlsLength(m);
    const std::int64_t target =
        std::max<std::int64_t>(0, saturatingSum(controlsPosition(m), offset));
    if (length > 0 && target > length) {
        nextFromControls(m);
        return SeekOutcome::NextTrack;
    }
    seekTo(m, target);
    return SeekOutcome::Moved;
}

SeekOutcome setPositionFromControls(window::MainWindow& m, std::int64_t position) {
    if (!controlsCanSeek(m) || position < 0)
        return SeekOutcome::Nothing;
    const std::int64_t length = controlsLength(m);
    if (length > 0 && position > length)
        return SeekOutcome::Nothing;
    seekTo(m, position);
    return SeekOutcome::Moved;
}

double controlsVolume(window::MainWindow& m) {
    return std::clamp(m.player.volume(), 0, 100) / 100.0;
}

void setVolumeFromControls(window::MainWindow& m, double volume) {
    // Must come before the clamp, which lets NaN through to a rounding that has no defined result.
    // Infinities are ignored here as well.
    if (!std::isfinite(volume))
        return;
    // Rounds to the nearest whole step: 0.375 becomes 37.5 and is set as 38.
    m.player.setVolume(int(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

bool controlsShuffle(window::MainWindow& m) {
    return m.randomPlayItem.checked();
}

void setShuffleFromControls(window::MainWindow& m, bool on) {
    // Clicks only on a difference, so asking twice for the same state does not switch it back.
    if (on != m.randomPlayItem.checked())
        m.randomPlayItem.click();
}

void raiseFromControls(window::MainWindow& m) {
    if (m.mainForm.windowState() == toolkit::WindowState::Minimized)
        showOrHideWindow(m);
}

Operand operandOfUri(std::string_view uri, const std::string& currentFolder,
                     const FolderLister& listFolder) {
    constexpr std::string_view scheme = "file:";
    // The size test keeps every index below in range, and the loop ends at the first mismatch.
    bool isFileUri = uri.size() >= scheme.size();
    for (std::size_t i = 0; isFileUri && i < scheme.size(); ++i) {
        char c = uri[i];
        // Schemes ignore case, so "FILE:" matches too; only the copied character is folded, and
        // the URI goes on as it was spelled.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        isFileUri = c == scheme[i];
    }
    if (!isFileUri)
        return {{}, "pelumo opens file: URIs only"};
    Operand operand = readOperand(std::string(uri), currentFolder, listFolder);
    // A folder's files arrive unfiltered, so a folder of mixed kinds keeps just those the drop
    // takes and is not refused.
    std::erase_if(operand.paths,
                  [](const std::string& path) { return !playlist::dropTakes(path); });
    // A reason already given by readOperand is kept; this one covers an operand that was accepted
    // but has no path left, such as an empty folder.
    if (operand.paths.empty() && operand.refusal.empty())
        operand.refusal =
            "nothing in it is of a kind pelumo takes (" + std::string(playlist::takenKinds) + ")";
    return operand;
}

} // namespace shell
