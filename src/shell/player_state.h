#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "toolkit/services.h"

namespace shell {

// The main window's record of module-level state. It has no behaviour: every handler reads and
// writes the fields directly. Geometry is in twips. Every field starts at 0 or empty when the
// window is loaded; start-up then sets the values it names.
//
// The original widths were 16 and 32 bits; all integers here are 32-bit, so that row numbers of
// very long lists fit.
struct PlayerState {
    // Scratch position of the backwards scans for a separator or a dot, and the line counter of
    // the settings read. Every user sets it before reading it.
    std::int32_t scanPos = 0;
    // Window state (0 normal, 2 maximized) to restore when the tray brings the window back.
    std::int32_t lastWindowState = 0;
    // Title of the last list line that held a separator; carried over from one list load to the
    // next.
    std::string lastTitle;
    // Row the advance step chose last.
    std::int32_t playIndex = 0;
    // Advance request counter: an advance is due while it differs from playIndex. Every raise
    // adds exactly one; its value matters to the random advance.
    std::int32_t requestIndex = 0;
    // The resize handler lays out the player only while this is 1.
    std::int32_t layoutReady = 0;
    std::int32_t normalMargin = 0;
    std::int32_t maximizedMargin = 0;
    // Player height last copied to the title list's height.
    std::int32_t lastPlayerHeight = 0;
    // 1 while the player's control bar is hidden; the resize handler then does nothing.
    std::int32_t controlsHidden = 0;
    // 1 while the list panel is hidden (exactly when `lis` is unchecked).
    std::int32_t listHidden = 0;
    // Scratch of the file-existence probe, written right before every read.
    std::string probeResult;
    // The main window's handle, for the z-order call.
    std::int32_t mainHwnd = 0;
    // 1 when the playlist differs from what was last loaded or saved.
    std::int32_t listDirty = 0;
    // Stored option flags, 1 = option in its non-default state: [0] control bar hidden,
    // [1] list panel hidden, [2] always on top, [3] random play off. Between the settings read
    // and the next toggle a slot holds whatever the file gave it.
    std::array<std::int32_t, 4> settingFlags{};
    // Window position to store, kept while the window is in the normal state.
    std::int32_t savedTop = 0;
    std::int32_t savedLeft = 0;
    // [0] the title-list text last put into the caption; [1] the caption last set while nothing
    // is open in the player.
    std::array<std::string, 2> captionCache;
    // The tray icon's record.
    toolkit::TrayRecord trayData;
};

// The three process-wide values kept beside the state record.
struct ProcessValues {
    // File name returned by the last file dialog.
    std::string dialogFileName;
    // Width reserved for the list panel: 0 while the list is hidden, else 1800 or 1550.
    std::int32_t listPanelWidth = 0;
    // Filter index (1 to 3) chosen in the last save dialog.
    std::int32_t saveFilterIndex = 0;
};

} // namespace shell
