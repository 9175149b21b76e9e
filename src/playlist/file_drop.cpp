#include "playlist/file_drop.h"

#include <array>
#include <memory>
#include <string_view>

#include "playback/track_advance.h"
#include "player/media_kinds.h"
#include "playlist/list_files.h"
#include "playlist/list_model.h"
#include "toolkit/failure.h"
#include "window/main_window.h"

namespace playlist {

namespace {

// The backwards search of a dropped path: the text after the last character that 'stop'
// accepts goes into 'holder'; without one, 'holder' keeps its value.
template <class Stop> void searchBack(const std::string& path, std::string& holder, Stop stop) {
    for (std::size_t pos = path.size(); pos >= 1; --pos) {
        if (stop(path[pos - 1])) {
            holder.assign(path, pos);
            return;
        }
    }
}

// The items of a dropped list file. A file that does not open or cannot be read on is skipped;
// the items appended before stay.
void appendDroppedList(window::MainWindow& m, const std::string& path, std::string& holder) {
    std::unique_ptr<toolkit::LineReader> file;
    try {
        file = m.services.files.openForRead(path, toolkit::listFileLimits);
        appendLines(m, *file, holder, true);
    } catch (const toolkit::Failure&) {
    }
}

} // namespace

void acceptFileDrag([[maybe_unused]] window::MainWindow& m, toolkit::DragEvent& drag) {
    if (drag.phase != toolkit::DragEvent::Phase::Over)
        return;
    drag.effect = drag.data.hasFiles ? (drag.effect & toolkit::DropCopy) : toolkit::DropNone;
}

void appendDroppedFiles(window::MainWindow& m, const std::vector<std::string>& files) {
    // One holder for the whole drop: a list file's separator-less first line takes the list
    // file's own extension text as its title.
    std::string holder;
    for (const std::string& path : files) {
        searchBack(path, holder, [](char c) { return isTitleSeparator(c) || c == '.'; });
        const player::MediaKind kind = player::mediaKindOfExtension(holder);
        if (kind == player::MediaKind::ListFile) {
            appendDroppedList(m, path, holder);
        } else if (kind != player::MediaKind::None) {
            searchBack(path, holder, isTitleSeparator);
            if (path.empty())
                continue;
            m.state.playlistModified = true;
            m.playlist.append(path, holder);
        }
    }
}

void dropFiles(window::MainWindow& m, toolkit::DragEvent& drop) {
    if (drop.data.hasFiles)
        appendDroppedFiles(m, drop.data.files);
    if (m.player.playState() == player::PlayState::NothingOpen) {
        m.advanceQueue.raise();
        // A failing advance changes nothing; the request stays pending for the poll loop.
        try {
            playback::serveAdvanceRequest(m);
        } catch (const toolkit::Failure&) {
        }
    }
}

bool dropTakes(std::string_view path) {
    std::size_t after = path.size();
    while (after > 0 && !isTitleSeparator(path[after - 1]) && path[after - 1] != '.')
        --after;
    return player::mediaKindOfExtension(path.substr(after)) != player::MediaKind::None;
}

} // namespace playlist
