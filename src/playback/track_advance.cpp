#include "playback/track_advance.h"

#include <cmath>

#include "ui/main_window.h"

namespace playback {

namespace {

// Steps 1 to 3 of the sequential rule: the row after the selected one, the last wrapping to the
// first and no selection (-1) giving the first. The selection call runs the track start before
// it returns, so everything after it reads the lists afresh. On an empty list the selection of
// row 0 fails before anything has changed, and the request stays pending.
void sequentialAdvance(ui::MainWindow &m) {
    if (m.List1.listIndex() == m.List1.listCount() - 1)
        m.List1.setListIndex(0);
    else
        m.List1.setListIndex(m.List1.listIndex() + 1);
    m.st.playIndex = m.List1.listIndex();
    m.List2.setListIndex(m.List1.listIndex());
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

void ddr(ui::MainWindow &m) {
    if (m.st.playIndex == m.st.requestIndex)
        return;
    // While the most failure boxes are open, the request waits for them to close.
    if (m.trackStart.failureBoxesOpen >= maxFailureBoxes)
        return;

    if (m.rand.checked()) {
        const int n = m.List1.listCount();
        m.st.playIndex = randomPick(m.svc.random.next(), n);
        if (m.List1.listCount() >= 3) {
            // Moves a repeat of the row chosen last to its neighbour at either end of the list.
            if (m.st.playIndex == m.st.requestIndex - 1) {
                if (m.st.playIndex == m.List1.listCount() - 1)
                    m.st.playIndex = m.st.playIndex - 1;
                else if (m.st.playIndex == 0)
                    m.st.playIndex = m.st.requestIndex;
            }
            m.List1.setListIndex(m.st.playIndex);
            m.List2.setListIndex(m.List1.listIndex());
        } else if (m.List1.listCount() > 0) {
            sequentialAdvance(m);
        }
        m.st.requestIndex = m.st.playIndex;
    } else {
        sequentialAdvance(m);
        m.st.requestIndex = m.st.playIndex;
    }
}

void nextf_Click(ui::MainWindow &m) {
    m.st.requestIndex = m.st.requestIndex + 1;
}

void rand_Click(ui::MainWindow &m) {
    if (m.rand.checked()) {
        m.rand.setChecked(false);
        m.st.settingFlags[3] = 1;
    } else {
        m.rand.setChecked(true);
        m.st.settingFlags[3] = 0;
    }
}

} // namespace playback
