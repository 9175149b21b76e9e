#include "playback/track_advance.h"

#include <cmath>

#include "window/main_window.h"

namespace playback {

namespace {

// Steps 1 to 3 of the sequential rule: the row after the selected one, the last wrapping to the
// first and no selection (-1) giving the first. The selection call runs the track start before
// it returns, so everything after it reads the lists afresh. On an empty list the selection of
// row 0 fails before anything has changed, and the request stays pending.
void sequentialAdvance(window::MainWindow& m) {
    if (m.titleList.listIndex() == m.titleList.listCount() - 1)
        m.titleList.setListIndex(0);
    else
        m.titleList.setListIndex(m.titleList.listIndex() + 1);
    m.state.lastAdvancedRow = m.titleList.listIndex();
    m.pathList.setListIndex(m.titleList.listIndex());
}

// floor(r * n) with the product formed in single precision. Rounding of that product, or a
// source at the very top of its range, could give n itself: the pick is kept on the last row.
std::int32_t randomPick(float r, int n) {
    const float product = r * static_cast<float>(n);
    auto pick = static_cast<std::int32_t>(std::floor(product));
    if (pick > n - 1)
        pick = n - 1;
    if (pick < 0)
        pick = 0;
    return pick;
}

} // namespace

void serveAdvanceRequest(window::MainWindow& m) {
    if (m.state.lastAdvancedRow == m.state.advanceRequests)
        return;
    // While the most failure boxes are open, the request waits for them to close.
    if (m.trackStart.failureBoxesOpen >= window::maxFailureBoxes)
        return;

    if (m.randomPlayItem.checked()) {
        const int n = m.titleList.listCount();
        m.state.lastAdvancedRow = randomPick(m.services.random.next(), n);
        if (m.titleList.listCount() >= 3) {
            // Moves a repeat of the row chosen last to its neighbour at either end of the list.
            if (m.state.lastAdvancedRow == m.state.advanceRequests - 1) {
                if (m.state.lastAdvancedRow == m.titleList.listCount() - 1)
                    m.state.lastAdvancedRow = m.state.lastAdvancedRow - 1;
                else if (m.state.lastAdvancedRow == 0)
                    m.state.lastAdvancedRow = m.state.advanceRequests;
            }
            m.titleList.setListIndex(m.state.lastAdvancedRow);
            m.pathList.setListIndex(m.titleList.listIndex());
        } else if (m.titleList.listCount() > 0) {
            sequentialAdvance(m);
        }
        m.state.advanceRequests = m.state.lastAdvancedRow;
    } else {
        sequentialAdvance(m);
        m.state.advanceRequests = m.state.lastAdvancedRow;
    }
}

void requestNextTrack(window::MainWindow& m) {
    m.state.advanceRequests = m.state.advanceRequests + 1;
}

void toggleRandomPlay(window::MainWindow& m) {
    if (m.randomPlayItem.checked()) {
        m.randomPlayItem.setChecked(false);
        m.state.storedFlags.randomOff = 1;
    } else {
        m.randomPlayItem.setChecked(true);
        m.state.storedFlags.randomOff = 0;
    }
}

} // namespace playback
