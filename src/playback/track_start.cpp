#include "playback/track_start.h"

#include <cstdint>
#include <string>

#include "playback/display_modes.h"
#include "playback/track_advance.h"
#include "toolkit/failure.h"
#include "toolkit/form.h"
#include "ui/main_window.h"

namespace playback {

namespace {

constexpr double heightAllowance = 700;

bool isAudioExtension(const std::string &e) {
    return e == "wav" || e == "mid" || e == "mp3";
}
bool isVideoExtension(const std::string &e) {
    return e == "mpg" || e == "avi" || e == "mpeg";
}

// The row a start works on, by identity in each list: ticks during the failure box may select,
// start and remove other rows, so its index can point at another item by the time the box
// closes.
struct StartedRow {
    bool inTitles = false;
    std::uint64_t titleSerial = 0;
    bool inPaths = false;
    std::uint64_t pathSerial = 0;
};

StartedRow startedRow(ui::MainWindow &m) {
    StartedRow row;
    const int i = m.List1.listIndex();
    if (i >= 0 && i < m.List1.listCount()) {
        row.inTitles = true;
        row.titleSerial = m.List1.serial(i);
    }
    if (i >= 0 && i < m.List2.listCount()) {
        row.inPaths = true;
        row.pathSerial = m.List2.serial(i);
    }
    return row;
}

// Removes the item if it is still in the list; a row that has already left (a nested failure or
// a clear took it) is not replaced by whatever now stands at its old index.
void removeBySerial(toolkit::ListBox &list, bool known, std::uint64_t serial) {
    if (!known)
        return;
    const int row = list.rowOfSerial(serial);
    if (row < 0)
        throw toolkit::Failure(list.name() + ": the failed row is gone");
    list.removeItem(row);
}

// Keeps a value for the length of a scope and puts the previous one back, also on unwinding.
template <class T> class Scoped {
public:
    Scoped(T &slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;
    ~Scoped() { slot_ = saved_; }

private:
    T &slot_;
    T saved_;
};

void selectPathAndPut(ui::MainWindow &m, toolkit::ResumeNext &rn) {
    rn.step([&] { m.List2.setListIndex(m.List1.listIndex()); });
    rn.step([&] { m.viwe.setFileName(m.List2.text()); });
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
// maxFailureBoxes of these boxes are open, so the boxes (and the event loops they nest) stay
// few; the requests are served as the boxes close.
void failStart(ui::MainWindow &m, toolkit::ResumeNext &rn, const StartedRow &row) {
    {
        Scoped<HandedOverAdvance *> closed(m.trackStart.advancing, nullptr);
        Scoped<int> counted(m.trackStart.failureBoxesOpen, m.trackStart.failureBoxesOpen + 1);
        rn.step([&] {
            m.svc.desktop.messageBox({.text = "ファイルが存在しないか不正なファイルです",
                                      .title = "エラー",
                                      .icon = toolkit::MsgIcon::Error,
                                      .buttons = toolkit::MsgButtons::Ok});
        });
    }
    m.st.listDirty = 1;
    rn.step([&] { removeBySerial(m.List1, row.inTitles, row.titleSerial); });
    rn.step([&] { removeBySerial(m.List2, row.inPaths, row.pathSerial); });
    m.st.requestIndex = m.st.requestIndex + 1;

    if (HandedOverAdvance *outer = m.trackStart.advancing) {
        outer->due = true;
        outer->playIndex = m.st.playIndex;
        outer->requestIndex = m.st.requestIndex;
        outer->pathIndex = m.List2.listIndex();
        return;
    }

    HandedOverAdvance handedOver;
    Scoped<HandedOverAdvance *> open(m.trackStart.advancing, &handedOver);
    rn.step([&] { ddr(m); });
    while (handedOver.due) {
        handedOver.due = false;
        const std::int32_t settledPlay = m.st.playIndex;
        const std::int32_t settledRequest = m.st.requestIndex;
        const int settledPath = m.List2.listIndex();
        m.st.playIndex = handedOver.playIndex;
        m.st.requestIndex = handedOver.requestIndex;
        rn.step([&] { m.List2.setListIndex(handedOver.pathIndex); });
        try {
            ddr(m);
        } catch (const toolkit::Failure &) {
            m.st.playIndex = settledPlay;
            m.st.requestIndex = settledRequest;
            rn.step([&] { m.List2.setListIndex(settledPath); });
        }
    }
}

} // namespace

// Guarded mode: a statement that fails is skipped. Window state and check marks cannot fail, so
// their tests are plain conditions; each window-state test reads the state afresh.
void List1_Click(ui::MainWindow &m) {
    toolkit::ResumeNext rn;
    const StartedRow row = startedRow(m);

    if (m.Form1.windowState() == toolkit::Minimized)
        selectPathAndPut(m, rn);
    if (m.Form1.windowState() == toolkit::Maximized) {
        selectPathAndPut(m, rn);
        rn.step([&] {
            m.viwe.move(m.viwe.left(), m.viwe.top(),
                        m.Form1.width() - m.pv.listPanelWidth - m.st.maximizedMargin,
                        m.Form1.height() - heightAllowance);
        });
    }
    if (m.Form1.windowState() == toolkit::Normal) {
        // The resize handler run by the window assignments below leaves the player alone.
        m.st.layoutReady = 0;
        selectPathAndPut(m, rn);
        if (!m.resi.checked()) {
            rn.step([&] {
                m.viwe.setWidth(m.Form1.width() - m.pv.listPanelWidth - m.st.normalMargin);
            });
            rn.step([&] { m.viwe.setHeight(m.Form1.height() - heightAllowance); });
        }
        if (m.resi.checked()) {
            // The player's size is the one it took for the new media.
            if (m.lis.checked())
                rn.step([&] {
                    m.Form1.setWidth(m.viwe.width() + m.pv.listPanelWidth - m.st.normalMargin);
                });
            else
                rn.step([&] {
                    m.Form1.setWidth(m.viwe.width() + m.pv.listPanelWidth + m.st.normalMargin);
                });
            rn.step([&] { m.Form1.setHeight(m.viwe.height() + heightAllowance); });
        }
        m.st.layoutReady = 1;
    }

    rn.step([&] { m.st.probeResult = m.svc.files.findFile(m.List2.text()); });
    // Both conditions are evaluated, the play state after the probe; a test that fails counts
    // as met, so a play state that cannot be read takes the failure path.
    const bool failed = rn.test([&] {
        const bool missing = m.st.probeResult.empty();
        const bool notOpen = m.viwe.playState() == player::Closed;
        return missing || notOpen;
    });
    if (failed) {
        failStart(m, rn, row);
        return;
    }

    const std::string title = m.List1.text();
    std::string extension;
    for (m.st.scanPos = static_cast<std::int32_t>(title.size()); m.st.scanPos >= 1;
         --m.st.scanPos) {
        if (title[static_cast<std::size_t>(m.st.scanPos) - 1] == '.') {
            extension = title.substr(static_cast<std::size_t>(m.st.scanPos));
            break;
        }
    }
    for (char &c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');

    if (isAudioExtension(extension))
        m.full.setEnabled(false);
    else if (!m.zenmen.checked())
        m.full.setEnabled(true);

    if (m.resi.checked() && isVideoExtension(extension)) {
        m.cot.setEnabled(true);
    } else if (m.resi.checked()) {
        // Forces the bar on: the toggle, finding cot unchecked, shows it and checks cot again.
        m.cot.setChecked(false);
        rn.step([&] { cot_Click(m); });
        m.cot.setEnabled(false);
    } else {
        m.cot.setEnabled(true);
    }
}

} // namespace playback
