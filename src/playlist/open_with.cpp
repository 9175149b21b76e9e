#include "playlist/open_with.h"

#include "playback/track_advance.h"
#include "playlist/file_drop.h"
#include "toolkit/failure.h"
#include "window/main_window.h"

namespace playlist {

void openWith(window::MainWindow& m, const std::vector<std::string>& paths) {
    if (m.ended)
        return;
    const int first = m.playlist.count();
    appendDroppedFiles(m, paths);
    if (m.playlist.count() == first)
        return;
    try {
        playback::startRowNow(m, first);
    } catch (const toolkit::Failure&) {
        // An unguarded handler's failure stops here, as it does at the binding's event boundary.
    }
}

} // namespace playlist
