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

void appendItem(window::MainWindow& m, std::string path, std::string title) {
    // The path goes first, so that a reader of the title list never finds a title whose path is
    // missing.
    m.pathList.addItem(std::move(path));
    m.titleList.addItem(std::move(title));
}

void removeOnShiftClick(window::MainWindow& m, int button, int shift, double, double) {
    if (button != toolkit::LeftButton || shift != toolkit::ShiftMask)
        return;
    // An empty text covers both no selection and a selected item whose title is empty.
    if (m.titleList.text().empty())
        return;
    // The title list is changed last, so both removals use its selected index.
    m.pathList.removeItem(m.titleList.listIndex());
    m.titleList.removeItem(m.titleList.listIndex());
    m.state.advanceRequests += 1;
    m.state.playlistModified = true;
}

void clearPlaylist(window::MainWindow& m) {
    m.titleList.clear();
    m.pathList.clear();
}

} // namespace playlist
