#include "playlist/open_with.h"

#include "toolkit/failure.h"
#include "window/main_window.h"

namespace playlist {

void openWith(window::MainWindow& m, const std::vector<std::string>& paths) {
    if (paths.empty() || !m.titleList.onDragDrop)
        return;
    // The drop event itself, as the binding raises it, so that the extension rules,
    // playlistModified and the start on an idle player stay in the drop handler alone.
    toolkit::DragEvent drop;
    drop.data = {true, paths};
    drop.pointer.buttons = toolkit::LeftButton;
    try {
        m.titleList.onDragDrop(drop);
    } catch (const toolkit::Failure&) {
        // An unguarded handler's failure stops here, as it does at the binding's event boundary.
    }
}

} // namespace playlist
