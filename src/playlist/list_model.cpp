#include "playlist/list_model.h"

#include "window/main_window.h"

namespace playlist {

bool isTitleSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == ':';
#else
    // Without the native separator every title of a native path would be empty.
    return c == '\\' || c == ':' || c == '/';
#endif
}

bool displayTitle(std::string_view text, std::string& holder) {
    for (std::size_t i = text.size(); i > 0; --i) {
        if (isTitleSeparator(text[i - 1])) {
            holder.assign(text.substr(i));
            return true;
        }
    }
    return false;
}

void removeOnShiftClick(window::MainWindow& m, const toolkit::Pointer& press) {
    if (press.buttons != toolkit::LeftButton || press.shift != toolkit::ShiftMask)
        return;
    // An empty text covers both no selection and a selected item whose title is empty.
    if (m.playlist.selectedTitle().empty())
        return;
    m.playlist.remove(m.playlist.selectedRow());
    m.advanceQueue.raise();
    m.state.playlistModified = true;
}

void clearPlaylist(window::MainWindow& m) {
    m.playlist.clear();
}

} // namespace playlist
