#include "shell/poll_loop.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "playback/track_advance.h"
#include "toolkit/failure.h"
#include "ui/main_window.h"

namespace shell {

namespace {

// The title list's text without a copy: the tick compares it on every run.
std::string_view selectedText(const toolkit::ListBox &list) {
    const int i = list.listIndex();
    if (i < 0 || i >= list.listCount())
        return {};
    return list.items()[static_cast<std::size_t>(i)];
}

// Rounds to the nearest integer, halves to even; a value outside the 32-bit range cannot be
// stored and fails.
std::int32_t roundToInt32(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<std::int32_t>::min() &&
          r <= std::numeric_limits<std::int32_t>::max()))
        throw toolkit::Failure("value out of range");
    return static_cast<std::int32_t>(r);
}

void raiseRequest(std::int32_t &requestIndex) {
    if (requestIndex == std::numeric_limits<std::int32_t>::max())
        throw toolkit::Failure("requestIndex out of range");
    ++requestIndex;
}

constexpr std::string_view captionSuffix = " : Pelumo";

} // namespace

void Timer1_Timer(ui::MainWindow &m) {
    toolkit::ResumeNext rn;
    shell::PlayerState &st = m.st;
    toolkit::Form &form = m.Form1;
    player::MediaPlayer &viwe = m.viwe;
    const std::int32_t &listPanelWidth = m.pv.listPanelWidth;

    // 1. Window-state memory.
    if (rn.test([&] { return form.windowState() != toolkit::Minimized; }))
        rn.step([&] { st.lastWindowState = form.windowState(); });

    // 2. Title caption, written only when the title text changed.
    if (rn.test([&] { return selectedText(m.List1) != st.captionCache[0]; })) {
        rn.step([&] {
            const std::string_view text = selectedText(m.List1);
            std::string caption;
            caption.reserve(text.size() + captionSuffix.size());
            caption.append(text).append(captionSuffix);
            form.setCaption(std::move(caption));
        });
        rn.step([&] { st.captionCache[0].assign(selectedText(m.List1)); });
    }

    // 3. Idle caption. The two tests are nested, so a play state that cannot be read still
    // leads to the comparison.
    if (rn.test([&] { return viwe.playState() == player::Closed; })) {
        if (rn.test([&] { return form.caption() != st.captionCache[1]; })) {
            rn.step([&] { form.setCaption("Pelumo"); });
            rn.step([&] { st.captionCache[1] = form.caption(); });
        }
    }

    // 4. Normal-state shape.
    if (rn.test([&] { return form.windowState() == toolkit::Normal; })) {
        if (rn.test([&] { return form.width() < 2000 && st.listHidden == 1; }))
            rn.step([&] { form.setWidth(2000); });
        if (rn.test([&] { return m.lis.checked(); }))
            rn.step([&] { viwe.setWidth(form.width() - listPanelWidth + st.normalMargin); });
        else
            rn.step([&] { viwe.setWidth(form.width() - listPanelWidth - st.normalMargin); });
        if (rn.test([&] { return form.height() < 1200; }))
            rn.step([&] { form.setHeight(1200); });
        rn.step([&] { viwe.setHeight(form.height() - 700); });
    }

    // 5. Maximized shape: the player keeps its left and top.
    if (rn.test([&] { return form.windowState() == toolkit::Maximized; }))
        rn.step([&] {
            viwe.move(viwe.left(), viwe.top(), form.width() - listPanelWidth - st.maximizedMargin,
                      form.height() - 700);
        });

    // 6. Display size. Full screen and fitted are kept; a size that cannot be read is left
    // alone.
    if (!rn.test([&] {
            const int size = viwe.displaySize();
            return size == player::FitToControl || size == player::FullScreen;
        }))
        rn.step([&] { viwe.setDisplaySize(player::FitToControl); });

    // 7. Advance.
    rn.step([&] { playback::ddr(m); });

    // 8, 9. Button and list placement.
    rn.step([&] { m.en.move(viwe.width() + 38, 0); });
    rn.step([&] { m.List1.move(viwe.width() + 30, m.en.height()); });

    // 10. List height, only when the player height changed; a height that cannot be read
    // skips the update.
    if (!rn.test([&] { return viwe.height() == st.lastPlayerHeight; })) {
        rn.step([&] { m.List1.setHeight(viwe.height()); });
        rn.step([&] { st.lastPlayerHeight = roundToInt32(viwe.height()); });
    }

    // 11. Minimized: the window goes to the tray. Without a notification area nothing could
    // bring a hidden window back, so it then stays minimized.
    if (rn.test([&] { return form.windowState() == toolkit::Minimized; }))
        rn.step([&] {
            // A window already in the tray is not hidden again on every tick.
            if (form.visible() && m.svc.desktop.trayAvailable())
                form.hide();
        });

    // 12. Stop detection: every tick that still reads stopped raises one more request.
    if (rn.test([&] { return viwe.playState() == player::Stopped; }))
        rn.step([&] { raiseRequest(st.requestIndex); });

    // 13. Position memory, in the normal state only.
    if (rn.test([&] { return form.windowState() == toolkit::Normal; })) {
        if (rn.test([&] { return form.top() != st.savedTop; }))
            rn.step([&] { st.savedTop = roundToInt32(form.top()); });
        if (rn.test([&] { return form.left() != st.savedLeft; }))
            rn.step([&] { st.savedLeft = roundToInt32(form.left()); });
    }

    // 14. Blink switch; enabling an enabled timer keeps its period.
    if (rn.test([&] { return viwe.playState() == player::Playing; }))
        rn.step([&] { m.Timer2.setEnabled(true); });
    else
        rn.step([&] { m.Timer2.setEnabled(false); });
}

} // namespace shell
