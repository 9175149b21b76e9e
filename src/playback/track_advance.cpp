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
    window::Playlist& list = m.playlist;
    if (list.selectedRow() == list.count() - 1)
        list.select(0);
    else
        list.select(list.selectedRow() + 1);
    m.advanceQueue.choose(list.selectedRow());
    list.pathFollowsTitle();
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

// A pick of the row chosen last moves to its neighbour when it is the first or the last row of
// the list; in the middle of the list it stays.
std::int32_t avoidRepeatAtTheEnds(std::int32_t pick, std::int32_t lastChosen, int count) {
    if (pick != lastChosen)
        return pick;
    if (pick == count - 1)
        return pick - 1;
    if (pick == 0)
        return pick + 1;
    return pick;
}

} // namespace

void serveAdvanceRequest(window::MainWindow& m) {
    window::AdvanceQueue& queue = m.advanceQueue;
    if (!queue.due())
        return;
    // While the most failure boxes are open, the request waits for them to close.
    if (m.trackStart.failureBoxesOpen >= window::maxFailureBoxes)
        return;

    window::Playlist& list = m.playlist;
    if (m.randomPlayItem.checked()) {
        const std::int32_t pick = randomPick(m.services.random.next(), list.count());
        if (list.count() >= 3) {
            queue.choose(avoidRepeatAtTheEnds(pick, queue.rowBeforeOneRaise(), list.count()));
            list.select(queue.lastAdvancedRow());
            list.pathFollowsTitle();
        } else {
            // With one or two rows the rows follow each other in order; an empty list is served
            // without a track.
            queue.choose(pick);
            if (list.count() > 0)
                sequentialAdvance(m);
        }
    } else {
        sequentialAdvance(m);
    }
    queue.markServed();
}

void startRowNow(window::MainWindow& m, int row) {
    window::Playlist& list = m.playlist;
    list.select(row);
    m.advanceQueue.choose(list.selectedRow());
    list.pathFollowsTitle();
    m.advanceQueue.markServed();
}

void requestNextTrack(window::MainWindow& m) {
    m.advanceQueue.raise();
}

void startPreviousTrack(window::MainWindow& m) {
    window::Playlist& list = m.playlist;
    if (list.count() == 0)
        return;
    const int row = list.selectedRow();
    list.select(row <= 0 ? list.count() - 1 : row - 1);
}

void toggleRandomPlay(window::MainWindow& m) {
    if (m.randomPlayItem.checked()) {
        m.randomPlayItem.setChecked(false);
        m.state.storedFlags.randomOff = 1;
    } else {
        m.randomPlayItem.setChecked(true);
        m.state.storedFlags.randomOff = 0;
    }
    if (m.onRandomPlayChanged)
        m.onRandomPlayChanged();
}

} // namespace playback
