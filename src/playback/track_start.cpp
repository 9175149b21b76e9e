#include "playback/track_start.h"

#include <cstdint>
#include <optional>
#include <string>

#include "playback/display_modes.h"
#include "playback/track_advance.h"
#include "player/media_kinds.h"
#include "toolkit/error_box.h"
#include "toolkit/failure.h"
#include "toolkit/form.h"
#include "window/layout_metrics.h"
#include "window/main_window.h"

namespace playback {

namespace {

// Keeps a value for the length of a scope and puts the previous one back, also on unwinding.
template <class T> class Scoped {
public:
    Scoped(T& slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() { slot_ = saved_; }

private:
    T& slot_;
    T saved_;
};

// The put returns with the open done or failed; a file the player cannot open reads as nothing
// open afterwards.
void selectPathAndOpen(window::MainWindow& m, toolkit::SkipFailures& guard) {
    guard.run([&] { m.playlist.pathFollowsTitle(); });
    m.player.open(m.playlist.selectedPath());
}

// What the user sees of a failed start is: the box, the row gone, the next track started. Two
// things keep that from growing without bound over a long list of unplayable files.
//
// Depth. Left to itself, each failure's advance would start the next row nested inside it, one
// level per consecutive failure. Instead, the failure path that runs the advance publishes a
// HandedOverAdvance in m.trackStart.advancing; a start that fails directly inside that advance
// shows its box and removes its row as usual, then records the request counters and the path
// selection and returns instead of advancing. Back in the outer failure path, once the
// interrupted advance has returned, those values are put back and the advance runs again, at the
// same depth, seeing what a nested advance would have seen. What the interrupted advance settled
// on its way out is what the nested one would have left had it failed outright, so that is kept
// when the repeated advance fails. The hand-over channel is closed while a box is open, so a
// start that a tick begins during a box runs its own failure path in full.
//
// Breadth. Ticks go on while a box is open and may start further rows, each of which may fail
// and open a box inside the first. The advance step leaves a request pending while
// window::maxFailureBoxes of these boxes are open, so the boxes (and the event loops they nest)
// stay few; the requests are served as the boxes close.
void handleFailedStart(window::MainWindow& m, toolkit::SkipFailures& guard,
                       const window::Playlist::Mark& row) {
    {
        Scoped<window::HandedOverAdvance*> closed(m.trackStart.advancing, nullptr);
        Scoped<int> counted(m.trackStart.failureBoxesOpen, m.trackStart.failureBoxesOpen + 1);
        toolkit::showError(m.services.desktop, "ファイルが存在しないか不正なファイルです");
    }
    m.state.playlistModified = true;
    // The row's index may point at another item by now: ticks during the box may have selected,
    // started and removed other rows.
    guard.run([&] { m.playlist.remove(row); });
    m.advanceQueue.raise();

    if (window::HandedOverAdvance* outer = m.trackStart.advancing) {
        outer->due = true;
        outer->counters = m.advanceQueue.counters();
        outer->pathIndex = m.playlist.selectedPathRow();
        return;
    }

    window::HandedOverAdvance handedOver;
    Scoped<window::HandedOverAdvance*> open(m.trackStart.advancing, &handedOver);
    guard.run([&] { serveAdvanceRequest(m); });
    while (handedOver.due) {
        handedOver.due = false;
        const window::AdvanceCounters settled = m.advanceQueue.counters();
        const int settledPath = m.playlist.selectedPathRow();
        m.advanceQueue.restore(handedOver.counters);
        guard.run([&] { m.playlist.selectPath(handedOver.pathIndex); });
        try {
            serveAdvanceRequest(m);
        } catch (const toolkit::Failure&) {
            m.advanceQueue.restore(settled);
            guard.run([&] { m.playlist.selectPath(settledPath); });
        }
    }
}

// Auto-resize in the normal state. The player has the size it took for the new media; where the
// window around it would not fit in the screen's free area, the player is made smaller first.
// The window follows the player, and a window that grew is moved back inside that area where it
// now passes an edge.
void fitWindowToMedia(window::MainWindow& m, toolkit::SkipFailures& guard) {
    const window::PlayerLayout& layout = m.layout;
    const std::optional<toolkit::ScreenArea> area =
        m.services.desktop.availableArea(m.state.mainWindowHandle);
    if (area) {
        const window::Extent natural{m.player.width(), m.player.height()};
        const window::Extent fitted =
            layout.playerFittedTo(natural, m.player.controlBarHeight(), *area,
                                  m.shared.listPanelWidth, m.listPanelItem.checked());
        if (fitted != natural)
            guard.run([&] {
                m.player.move(m.player.left(), m.player.top(), fitted.width, fitted.height);
            });
    }
    const window::Extent before{m.mainForm.width(), m.mainForm.height()};
    guard.run([&] {
        m.mainForm.setWidth(layout.normalWindowWidth(m.player.width(), m.shared.listPanelWidth,
                                                     m.listPanelItem.checked()));
    });
    guard.run([&] { m.mainForm.setHeight(layout.windowHeight(m.player.height())); });
    const window::Extent after{m.mainForm.width(), m.mainForm.height()};
    if (area && (after.width > before.width || after.height > before.height)) {
        const window::Place place{m.mainForm.left(), m.mainForm.top()};
        const window::Place inside = layout.placeInside(place, after, *area);
        if (inside != place)
            m.mainForm.move(inside.left, inside.top);
    }
}

} // namespace

// Guarded mode for what can fail here: the selection of the path, a placement that comes out
// negative (of the player, or of the player by the resize handler a window assignment runs), the
// file probe, the failed row's removal and the advance; each is skipped when it fails. The rest
// cannot fail and is written plainly; each window-state test reads the state afresh.
void startSelectedTrack(window::MainWindow& m) {
    const window::PlayerLayout& layout = m.layout;
    toolkit::SkipFailures guard;
    // The row by identity, for its removal after a failure box during which ticks run on.
    const window::Playlist::Mark row = m.playlist.mark(m.playlist.selectedRow());

    if (m.mainForm.windowState() == toolkit::WindowState::Minimized)
        selectPathAndOpen(m, guard);
    if (m.mainForm.windowState() == toolkit::WindowState::Maximized) {
        selectPathAndOpen(m, guard);
        guard.run([&] {
            const window::Extent size = layout.maximizedPlayer(
                m.mainForm.width(), m.mainForm.height(), m.shared.listPanelWidth);
            m.player.move(m.player.left(), m.player.top(), size.width, size.height);
        });
    }
    if (m.mainForm.windowState() == toolkit::WindowState::Normal) {
        // The resize handler run by the window assignments below leaves the player alone.
        m.state.playerLayoutEnabled = false;
        selectPathAndOpen(m, guard);
        if (!m.autoResizeItem.checked()) {
            // The width as for a hidden list panel, whatever the panel: the poll loop's next tick
            // gives the player the width of the panel's state.
            guard.run([&] {
                m.player.setWidth(layout.normalPlayerWidth(
                    m.mainForm.width(), m.shared.listPanelWidth, /*listShown=*/false));
            });
            guard.run([&] { m.player.setHeight(layout.playerHeight(m.mainForm.height())); });
        }
        if (m.autoResizeItem.checked())
            fitWindowToMedia(m, guard);
        m.state.playerLayoutEnabled = true;
    }

    // A path that cannot be searched counts as a missing file. The play state is read after the
    // probe, also for a file that is missing.
    std::string found;
    guard.run([&] { found = m.services.files.findFile(m.playlist.selectedPath()); });
    const bool notOpen = m.player.playState() == player::PlayState::NothingOpen;
    if (found.empty() || notOpen) {
        handleFailedStart(m, guard, row);
        return;
    }

    const player::MediaKind kind =
        player::mediaKindOfExtension(player::extensionOf(m.playlist.selectedTitle()));
    if (kind == player::MediaKind::Audio)
        m.fullScreenItem.setEnabled(false);
    else if (!m.alwaysOnTopItem.checked())
        m.fullScreenItem.setEnabled(true);

    if (m.autoResizeItem.checked() && kind == player::MediaKind::Video) {
        m.controlBarItem.setEnabled(true);
    } else if (m.autoResizeItem.checked()) {
        // Forces the bar on: the toggle, finding its item unchecked, shows the bar and checks the
        // item again.
        m.controlBarItem.setChecked(false);
        guard.run([&] { toggleControlBar(m); });
        m.controlBarItem.setEnabled(false);
    } else {
        m.controlBarItem.setEnabled(true);
    }
}

} // namespace playback
