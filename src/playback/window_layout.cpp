#include "playback/window_layout.h"

#include "toolkit/failure.h"
#include "toolkit/form.h"
#include "ui/main_window.h"

namespace playback {

namespace {
constexpr double heightAllowance = 700;
constexpr double minimumHeight = 1200;
constexpr double listPanelNormal = 1800;
constexpr double listPanelMaximized = 1550;
constexpr double firstWidth = 6000;
constexpr double buttonOffset = 38;
constexpr double listOffset = 30;
constexpr double maximizedLeft = 30;
} // namespace

// Every window assignment here runs this handler again, nested, before it returns; each step
// therefore reads the window afresh.
void Form_Resize(ui::MainWindow &m) {
    if (m.st.controlsHidden == 1)
        return;

    if (m.Form1.windowState() == toolkit::Normal) {
        if (m.Form1.height() < minimumHeight)
            m.Form1.setHeight(minimumHeight);
        const double minimumWidth = m.st.normalMargin + listPanelNormal;
        if (m.Form1.width() < minimumWidth)
            m.Form1.setWidth(minimumWidth);
    }

    // Rule 1: the list-panel width.
    if (m.lis.checked()) {
        if (m.Form1.windowState() == toolkit::Normal)
            m.pv.listPanelWidth = static_cast<std::int32_t>(listPanelNormal);
        else if (m.Form1.windowState() == toolkit::Maximized)
            m.pv.listPanelWidth = static_cast<std::int32_t>(listPanelMaximized);
    } else {
        m.pv.listPanelWidth = 0;
    }

    if (m.st.layoutReady == 1 && m.Form1.windowState() == toolkit::Normal) {
        if (m.lis.checked())
            m.viwe.setWidth(m.Form1.width() - m.pv.listPanelWidth + m.st.normalMargin);
        else
            m.viwe.setWidth(m.Form1.width() - m.pv.listPanelWidth - m.st.normalMargin);
        m.viwe.setHeight(m.Form1.height() - heightAllowance);
        if (!m.cot.checked())
            m.viwe.setHeight(m.Form1.height());
        m.viwe.setLeft(0);
    }

    if (m.Form1.windowState() == toolkit::Maximized) {
        m.viwe.move(maximizedLeft, m.viwe.top(),
                    m.Form1.width() - m.pv.listPanelWidth - m.st.maximizedMargin,
                    m.Form1.height() - heightAllowance);
    }
}

void geo(ui::MainWindow &m) {
    toolkit::ResumeNext rn;
    rn.step([&] { m.Form1.show(); });
    rn.step([&] { m.Form1.setWidth(firstWidth); });
    rn.step([&] { m.viwe.setWidth(m.Form1.width() - m.pv.listPanelWidth + m.st.normalMargin); });
    rn.step([&] { m.en.move(m.viwe.width() + buttonOffset, 0); });
    rn.step([&] { m.List1.move(m.viwe.width() + listOffset, m.en.height()); });
    m.st.requestIndex = 4;
}

// The window-width assignments run the resize handler, which applies rule 1 again and, once the
// layout is ready, rule 2, giving back the player width that the toggle kept.
void lis_Click(ui::MainWindow &m) {
    if (m.lis.checked()) {
        m.pv.listPanelWidth = 0;
        m.st.settingFlags[1] = 1;
        m.lis.setChecked(false);
        m.List1.setVisible(false);
        m.en.setVisible(false);
        m.st.listHidden = 1;
        if (m.Form1.windowState() == toolkit::Normal)
            m.Form1.setWidth(m.viwe.width() - m.pv.listPanelWidth + m.st.normalMargin);
        if (m.Form1.windowState() == toolkit::Maximized)
            m.viwe.setWidth(m.Form1.width() - m.pv.listPanelWidth - m.st.maximizedMargin);
    } else {
        m.st.settingFlags[1] = 0;
        m.pv.listPanelWidth = static_cast<std::int32_t>(listPanelNormal);
        m.lis.setChecked(true);
        m.List1.setVisible(true);
        m.en.setVisible(true);
        m.st.listHidden = 0;
        if (m.Form1.windowState() == toolkit::Normal)
            m.Form1.setWidth(m.viwe.width() + m.pv.listPanelWidth - m.st.normalMargin);
    }
}

} // namespace playback
