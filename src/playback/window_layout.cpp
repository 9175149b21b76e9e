#include "playback/window_layout.h"

#include "toolkit/failure.h"
#include "toolkit/form.h"
#include "window/layout_metrics.h"
#include "window/main_window.h"

namespace playback {

// Every window assignment here runs this handler again, nested, before it returns; each step
// therefore reads the window afresh.
void layOutOnResize(window::MainWindow& m) {
    const window::PlayerLayout& layout = m.layout;
    toolkit::Form& form = m.mainForm;
    if (m.state.controlBarHidden)
        return;

    if (form.windowState() == toolkit::WindowState::Normal) {
        if (form.height() < layout.minimumWindowHeight())
            form.setHeight(layout.minimumWindowHeight());
        if (form.width() < layout.minimumWindowWidth())
            form.setWidth(layout.minimumWindowWidth());
    }

    m.shared.listPanelWidth = layout.listPanelWidth(form.windowState(), m.listPanelItem.checked(),
                                                    m.shared.listPanelWidth);

    if (m.state.playerLayoutEnabled && form.windowState() == toolkit::WindowState::Normal) {
        m.player.setWidth(layout.normalPlayerWidth(form.width(), m.shared.listPanelWidth,
                                                   m.listPanelItem.checked()));
        m.player.setHeight(layout.playerHeight(form.height()));
        if (!m.controlBarItem.checked())
            m.player.setHeight(form.height());
        m.player.setLeft(0);
    }

    if (form.windowState() == toolkit::WindowState::Maximized) {
        const window::Extent size =
            layout.maximizedPlayer(form.width(), form.height(), m.shared.listPanelWidth);
        m.player.move(layout.maximizedPlayerLeft(), m.player.top(), size.width, size.height);
    }
}

// The player is sized as for a shown list panel whatever the panel; the poll loop's first tick
// gives it the width of the panel's state. Guarded: the window's width (its resize handler places
// the player) and the player's can fail; the moves keep sizes that are there already.
void showWithFirstGeometry(window::MainWindow& m) {
    const window::PlayerLayout& layout = m.layout;
    toolkit::SkipFailures guard;
    m.mainForm.show();
    guard.run([&] { m.mainForm.setWidth(window::firstWidth); });
    guard.run([&] {
        m.player.setWidth(layout.normalPlayerWidth(m.mainForm.width(), m.shared.listPanelWidth,
                                                   /*listShown=*/true));
    });
    m.clearButton.move(layout.clearButtonLeft(m.player.width()), 0);
    m.titleList.move(layout.titleListLeft(m.player.width()), m.clearButton.height());
    m.advanceQueue.seed(window::AdvanceQueue::afterFirstGeometry);
}

// The window-width assignments run the resize handler, which applies rule 1 again and, once the
// layout is ready, rule 2, giving back the player width that the toggle kept.
void toggleListPanel(window::MainWindow& m) {
    const window::PlayerLayout& layout = m.layout;
    if (m.listPanelItem.checked()) {
        m.shared.listPanelWidth = 0;
        m.state.storedFlags.listPanelHidden = 1;
        m.listPanelItem.setChecked(false);
        m.titleList.setVisible(false);
        m.clearButton.setVisible(false);
        m.state.listPanelHidden = true;
        if (m.mainForm.windowState() == toolkit::WindowState::Normal)
            m.mainForm.setWidth(layout.normalWindowWidth(m.player.width(), m.shared.listPanelWidth,
                                                         /*listShown=*/false));
        if (m.mainForm.windowState() == toolkit::WindowState::Maximized)
            m.player.setWidth(layout
                                  .maximizedPlayer(m.mainForm.width(), m.mainForm.height(),
                                                   m.shared.listPanelWidth)
                                  .width);
    } else {
        m.state.storedFlags.listPanelHidden = 0;
        // The normal width in every state: a maximized window takes its own at the next resize.
        m.shared.listPanelWidth =
            layout.listPanelWidth(toolkit::WindowState::Normal, true, m.shared.listPanelWidth);
        m.listPanelItem.setChecked(true);
        m.titleList.setVisible(true);
        m.clearButton.setVisible(true);
        m.state.listPanelHidden = false;
        if (m.mainForm.windowState() == toolkit::WindowState::Normal)
            m.mainForm.setWidth(layout.normalWindowWidth(m.player.width(), m.shared.listPanelWidth,
                                                         /*listShown=*/true));
    }
}

} // namespace playback
