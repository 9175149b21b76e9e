/*
 * Keeps the player's volume and mute across runs as two lines of text. At start-up both lines must
 * parse before either value reaches the player; at the end the player's current values are written
 * in the same form. With an empty state folder neither direction does anything.
 */
#include "shell/volume_file.h"

#include <charconv>
#include <memory>

#include "player/media_player.h"
#include "toolkit/failure.h"
#include "window/main_window.h"

namespace shell {

namespace {

// A garbled file is read no further than this: the file holds two lines.
constexpr std::size_t maxLines = 3;

// The whole rest of the line must be a number from 0 to most: with a most of 100, "volume=100"
// gives 100, while "volume=101", "volume=-0" and "volume=50x" give nothing.
std::optional<int> numberAfter(std::string_view line, std::string_view key, int most) {
    if (line.substr(0, key.size()) != key)
        return std::nullopt;
    const std::string_view digits = line.substr(key.size());
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        digits[0] == '-' || value > most)
        return std::nullopt;
    return value;
}

} // namespace

std::string volumeFileText(const StoredVolume& stored) {
    return "volume=" + std::to_string(stored.volume) + "\nmuted=" + (stored.muted ? "1" : "0") +
           "\n";
}

std::optional<StoredVolume> parseVolumeFile(const std::vector<std::string>& lines) {
    if (lines.size() != 2)
        return std::nullopt;
    const std::optional<int> volume = numberAfter(lines[0], "volume=", 100);
    const std::optional<int> muted = numberAfter(lines[1], "muted=", 1);
    if (!volume || !muted)
        return std::nullopt;
    return StoredVolume{*volume, *muted == 1};
}

void restoreVolume(window::MainWindow& m) {
    if (m.stateFolder.empty())
        return;
    std::vector<std::string> lines;
    try {
        const std::unique_ptr<toolkit::LineReader> file =
            m.services.files.openForRead(m.volumePath(), toolkit::settingsFileLimits);
        // A third line is enough for parseVolumeFile to refuse the file, so the rest of a long one
        // stays unread.
        while (!file->atEnd() && lines.size() < maxLines)
            lines.push_back(file->readLine());
    } catch (const toolkit::Failure&) {
        return;
    }
    const std::optional<StoredVolume> stored = parseVolumeFile(lines);
    if (!stored)
        return;
    m.player.setVolume(stored->volume);
    m.player.setMuted(stored->muted);
}

void saveVolume(window::MainWindow& m) {
    if (m.stateFolder.empty())
        return;
    // A Failure must not leave here: closeMainWindow and exitFromTray still have to remove the
    // tray icon and end the program.
    try {
        m.services.files.writeWhole(m.volumePath(),
                                    volumeFileText({m.player.volume(), m.player.muted()}));
    } catch (const toolkit::Failure& failure) {
        m.services.desktop.reportProblem(std::string("the volume was not saved (") +
                                         failure.what() + ")");
    }
}

} // namespace shell
