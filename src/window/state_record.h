#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "toolkit/form.h"
#include "toolkit/services.h"

namespace window {

// The four option flags stored in set.ini's lines 3 to 6, each 1 for the option in its
// non-default state. A value read from the file stays as it was (2, -5...) until the option's
// toggle writes 0 or 1, so the fields are plain numbers.
struct StoredFlags {
    std::int32_t controlBarHidden = 0;
    std::int32_t listPanelHidden = 0;
    std::int32_t alwaysOnTop = 0;
    std::int32_t randomOff = 0;

    // The flags in the order of their lines in set.ini.
    std::array<std::int32_t*, 4> inFileOrder() {
        return {&controlBarHidden, &listPanelHidden, &alwaysOnTop, &randomOff};
    }
    bool operator==(const StoredFlags&) const = default;
};

// The window position to store in set.ini, kept while the window is in the normal state.
struct StoredPosition {
    std::int32_t top = 0;
    std::int32_t left = 0;
};

// The main window's record of the flags and values the handlers share, which they read and write
// directly; the rows, the advance requests and the layout rules have owners of their own
// (playlist.h, advance_queue.h, player_layout.h). Geometry is in twips. Every field starts at 0,
// false or empty when the window is loaded; start-up then sets the values it names.
//
// All integers are 32-bit, so that row numbers of very long lists fit.
struct StateRecord {
    // Window state to restore when the tray brings the window back.
    toolkit::WindowState windowStateToRestore = toolkit::WindowState::Normal;
    // Title of the last list line that held a separator; carried from line to line and from one
    // list load to the next.
    std::string carriedTitle;
    // The resize handler lays out the player only while this is set.
    bool playerLayoutEnabled = false;
    // Player height last copied to the title list's height.
    std::int32_t listHeightSyncedTo = 0;
    // Set while the player's control bar is hidden; the resize handler then does nothing.
    bool controlBarHidden = false;
    // Set while the list panel is hidden (exactly when its menu item is unchecked).
    bool listPanelHidden = false;
    // The main window's handle, for the z-order call.
    std::int32_t mainWindowHandle = 0;
    // Set when the playlist differs from what was last loaded or saved.
    bool playlistModified = false;
    StoredFlags storedFlags;
    StoredPosition positionToStore;
    // The title-list text last put into the caption, and the caption last set while nothing is
    // open in the player; the poll loop writes the caption only when these differ.
    std::string titleInCaption;
    std::string idleCaption;
    // What the tray icon shows now.
    toolkit::TrayIconState trayIcon;
};

// The three values kept beside the state record for the whole run.
struct SharedValues {
    // File name returned by the last file dialog.
    std::string lastDialogFileName;
    // Width reserved for the list panel: 0 while the list is hidden, else 1800 or 1550.
    std::int32_t listPanelWidth = 0;
    // Filter index (1 to 3) chosen in the last save dialog.
    std::int32_t lastSaveFilterIndex = 0;
};

} // namespace window
