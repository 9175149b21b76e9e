#pragma once

#include <string>
#include <vector>

#include "support/harness.h"

namespace playlist_test {

// The two lists of a window, for comparing whole playlists at once.
inline std::vector<std::string> paths(support::Harness& h) {
    return h.m().pathList.items();
}
inline std::vector<std::string> titles(support::Harness& h) {
    return h.m().titleList.items();
}

// Answers the next open dialog with this file.
inline void choose(support::Harness& h, const std::string& file) {
    toolkit::FileDialogResult r;
    r.accepted = true;
    r.fileName = file;
    r.filterIndex = 1;
    h.desktop.openAnswers.push_back({r, {}});
}

// Selections made by a test stand for the user's earlier click; they must not start a track.
inline void selectQuietly(support::Harness& h, int row) {
    auto click = std::move(h.m().titleList.onClick);
    h.m().titleList.onClick = nullptr;
    h.m().titleList.setListIndex(row);
    h.m().titleList.onClick = std::move(click);
}

using Strings = std::vector<std::string>;

} // namespace playlist_test
