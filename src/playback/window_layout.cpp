#include "playback/window_layout.h"

#include "toolkit/failure.h"
#include "toolkit/form.h"
#include "window/layout_metrics.h"
#include "window/main_window.h"

namespace playback {

using namespace window; // the layout figures

// Every window assignment here runs this handler again, nested, before it returns; each step
// therefore reads the window afresh.
void layOutOnResize(window::MainWindow& m) {
    if (m.state.controlBarHidden)
        return;

    if (m.mainForm.windowState() == toolkit::WindowState::Normal) {
        if (m.mainForm.height() < minimumHeight)
            m.mainForm.setHeight(minimumHeight);
        const double minimumWidth = normalMargin + listPanelNormalWidth;
        if (m.mainForm.width() < minimumWidth)
            m.mainForm.setWidth(minimumWidth);
    }

    // Rule 1: the list-panel width.
    if (m.listPanelItem.checked()) {
        if (m.mainForm.windowState() == toolkit::WindowState::Normal)
            m.shared.listPanelWidth = static_cast<std::int32_t>(listPanelNormalWidth);
        else if (m.mainForm.windowState() == toolkit::WindowState::Maximized)
            m.shared.listPanelWidth = static_cast<std::int32_t>(listPanelMaximizedWidth);
    } else {
        m.shared.listPanelWidth = 0;
    }

    if (m.state.playerLayoutEnabled && m.mainForm.windowState() == toolkit::WindowState::Normal) {
        if (m.listPanelItem.checked())
            m.player.setWidth(m.mainForm.width() - m.shared.listPanelWidth + normalMargin);
        else
            m.player.setWidth(m.mainForm.width() - m.shared.listPanelWidth - normalMargin);
        m.player.setHeight(m.mainForm.height() - heightAllowance);
        if (!m.controlBarItem.checked())
            m.player.setHeight(m.mainForm.height());
        m.player.setLeft(0);
    }

    if (m.mainForm.windowState() == toolkit::WindowState::Maximized) {
        m.player.move(maximizedLeft, m.player.top(),
                      m.mainForm.width() - m.shared.listPanelWidth - maximizedMargin,
                      m.mainForm.height() - heightAllowance);
    }
}

void showWithFirstGeometry(window::MainWindow& m) {
    toolkit::SkipFailures guard;
    guard.run([&] { m.mainForm.show(); });
    guard.run([&] { m.mainForm.setWidth(firstWidth); });
    guard.run(
        [&] { m.player.setWidth(m.mainForm.width() - m.shared.listPanelWidth + normalMargin); });
    guard.run([&] { m.clearButton.move(m.player.width() + clearButtonOffset, 0); });
    guard.run(
        [&] { m.titleList.move(m.player.width() + titleListOffset, m.clearButton.height()); });
    m.advanceQueue.seed(window::AdvanceQueue::afterFirstGeometry);
}

// The window-width assignments run the resize handler, which applies rule 1 again and, once the
// layout is ready, rule 2, giving back the player width that the toggle kept.
void toggleListPanel(window::MainWindow& m) {
    if (m.listPanelItem.checked()) {
        m.shared.listPanelWidth = 0;
        m.state.storedFlags.listPanelHidden = 1;
        m.listPanelItem.setChecked(false);
        m.titleList.setVisible(false);
        m.clearButton.setVisible(false);
        m.state.listPanelHidden = true;
        if (m.mainForm.windowState() == toolkit::WindowState::Normal)
            m.mainForm.setWidth(m.player.width() - m.shared.listPanelWidth + normalMargin);
        if (m.mainForm.windowState() == toolkit::WindowState::Maximized)
            m.player.setWidth(m.mainForm.width() - m.shared.listPanelWidth - maximizedMargin);
    } else {
        m.state.storedFlags.listPanelHidden = 0;
        m.shared.listPanelWidth = static_cast<std::int32_t>(listPanelNormalWidth);
        m.listPanelItem.setChecked(true);
        m.titleList.setVisible(true);
        m.clearButton.setVisible(true);
        m.state.listPanelHidden = false;
        if (m.mainForm.windowState() == toolkit::WindowState::Normal)
            m.mainForm.setWidth(m.player.width() + m.shared.listPanelWidth - normalMargin);
    }
}

} // namespace playback
