#include "shell/poll_loop.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "playback/track_advance.h"
#include "toolkit/failure.h"
#include "window/layout_metrics.h"
#include "window/main_window.h"

namespace shell {

namespace {

// Rounds to the nearest integer, halves to even; a value outside the 32-bit range cannot be
// stored and fails.
std::int32_t roundToInt32(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<std::int32_t>::min() &&
          r <= std::numeric_limits<std::int32_t>::max()))
        throw toolkit::Failure("value out of range");
    return static_cast<std::int32_t>(r);
}

constexpr std::string_view captionSuffix = " : Pelumo";

// The poll loop's steps, in the order they run. Each runs its statements and conditions in the
// guarded mode of the whole tick: a statement that fails is skipped, a condition that fails
// counts as met.
using Step = void (*)(window::MainWindow& m, toolkit::SkipFailures& guard);

void rememberWindowState(window::MainWindow& m, toolkit::SkipFailures& guard) {
    const toolkit::Form& form = m.mainForm;
    if (guard.holds([&] { return form.windowState() != toolkit::WindowState::Minimized; }))
        guard.run([&] { m.state.windowStateToRestore = form.windowState(); });
}

// The caption follows the selected title, written only when the title text changed.
void showTitleInCaption(window::MainWindow& m, toolkit::SkipFailures& guard) {
    window::StateRecord& st = m.state;
    if (guard.holds([&] { return m.playlist.selectedTitle() != st.titleInCaption; })) {
        guard.run([&] {
            const std::string_view text = m.playlist.selectedTitle();
            std::string caption;
            caption.reserve(text.size() + captionSuffix.size());
            caption.append(text).append(captionSuffix);
            m.mainForm.setCaption(std::move(caption));
        });
        guard.run([&] { st.titleInCaption.assign(m.playlist.selectedTitle()); });
    }
}

// The two conditions are nested, so a play state that cannot be read still leads to the
// comparison.
void showIdleCaption(window::MainWindow& m, toolkit::SkipFailures& guard) {
    toolkit::Form& form = m.mainForm;
    window::StateRecord& st = m.state;
    if (guard.holds([&] { return m.player.playState() == player::PlayState::NothingOpen; })) {
        if (guard.holds([&] { return form.caption() != st.idleCaption; })) {
            guard.run([&] { form.setCaption("Pelumo"); });
            guard.run([&] { st.idleCaption = form.caption(); });
        }
    }
}

void shapeNormalWindow(window::MainWindow& m, toolkit::SkipFailures& guard) {
    const window::PlayerLayout& layout = m.layout;
    toolkit::Form& form = m.mainForm;
    player::MediaPlayer& player = m.player;
    const std::int32_t& listPanelWidth = m.shared.listPanelWidth;
    if (!guard.holds([&] { return form.windowState() == toolkit::WindowState::Normal; }))
        return;
    if (guard.holds([&] {
            return form.width() < layout.minimumWindowWidthWithoutList() && m.state.listPanelHidden;
        }))
        guard.run([&] { form.setWidth(layout.minimumWindowWidthWithoutList()); });
    const bool listShown = guard.holds([&] { return m.listPanelItem.checked(); });
    guard.run([&] {
        player.setWidth(layout.normalPlayerWidth(form.width(), listPanelWidth, listShown));
    });
    if (guard.holds([&] { return form.height() < layout.minimumWindowHeight(); }))
        guard.run([&] { form.setHeight(layout.minimumWindowHeight()); });
    guard.run([&] { player.setHeight(layout.playerHeight(form.height())); });
}

// The player keeps its left and top.
void shapeMaximizedWindow(window::MainWindow& m, toolkit::SkipFailures& guard) {
    const toolkit::Form& form = m.mainForm;
    player::MediaPlayer& player = m.player;
    if (guard.holds([&] { return form.windowState() == toolkit::WindowState::Maximized; }))
        guard.run([&] {
            const window::Extent size =
                m.layout.maximizedPlayer(form.width(), form.height(), m.shared.listPanelWidth);
            player.move(player.left(), player.top(), size.width, size.height);
        });
}

// Full screen and fitted are kept; any other size is fitted again; a size that cannot be read is
// left alone.
void keepDisplaySize(window::MainWindow& m, toolkit::SkipFailures& guard) {
    if (!guard.holds([&] {
            const player::DisplaySize size = m.player.displaySize();
            return size == player::DisplaySize::Fitted || size == player::DisplaySize::FullScreen;
        }))
        guard.run([&] { m.player.setDisplaySize(player::DisplaySize::Fitted); });
}

void serveAdvance(window::MainWindow& m, toolkit::SkipFailures& guard) {
    guard.run([&] { playback::serveAdvanceRequest(m); });
}

void placeClearButton(window::MainWindow& m, toolkit::SkipFailures& guard) {
    guard.run([&] { m.clearButton.move(m.layout.clearButtonLeft(m.player.width()), 0); });
}

void placeTitleList(window::MainWindow& m, toolkit::SkipFailures& guard) {
    guard.run([&] {
        m.titleList.move(m.layout.titleListLeft(m.player.width()), m.clearButton.height());
    });
}

// Only when the player height changed; a height that cannot be read skips the update.
void syncListHeight(window::MainWindow& m, toolkit::SkipFailures& guard) {
    window::StateRecord& st = m.state;
    if (!guard.holds([&] { return m.player.height() == st.listHeightSyncedTo; })) {
        guard.run([&] { m.titleList.setHeight(m.player.height()); });
        guard.run([&] { st.listHeightSyncedTo = roundToInt32(m.player.height()); });
    }
}

// A minimized window goes to the tray. Without a notification area nothing could bring a hidden
// window back, so it then stays minimized.
void hideMinimizedWindow(window::MainWindow& m, toolkit::SkipFailures& guard) {
    toolkit::Form& form = m.mainForm;
    if (guard.holds([&] { return form.windowState() == toolkit::WindowState::Minimized; }))
        guard.run([&] {
            // A window already in the tray is not hidden again on every tick.
            if (form.visible() && m.services.desktop.trayAvailable())
                form.hide();
        });
}

// Every tick that still reads stopped raises one more request.
void countStopAsRequest(window::MainWindow& m, toolkit::SkipFailures& guard) {
    if (guard.holds([&] { return m.player.playState() == player::PlayState::Stopped; }))
        guard.run([&] { m.advanceQueue.raise(); });
}

// In the normal state only.
void rememberPosition(window::MainWindow& m, toolkit::SkipFailures& guard) {
    const toolkit::Form& form = m.mainForm;
    window::StoredPosition& stored = m.state.positionToStore;
    if (guard.holds([&] { return form.windowState() == toolkit::WindowState::Normal; })) {
        if (guard.holds([&] { return form.top() != stored.top; }))
            guard.run([&] { stored.top = roundToInt32(form.top()); });
        if (guard.holds([&] { return form.left() != stored.left; }))
            guard.run([&] { stored.left = roundToInt32(form.left()); });
    }
}

// The disc turns while a track plays; enabling an enabled timer keeps its period.
void switchBlink(window::MainWindow& m, toolkit::SkipFailures& guard) {
    if (guard.holds([&] { return m.player.playState() == player::PlayState::Playing; }))
        guard.run([&] { m.blinkTimer.setEnabled(true); });
    else
        guard.run([&] { m.blinkTimer.setEnabled(false); });
}

constexpr std::array<Step, 14> pollSteps = {
    rememberWindowState,  showTitleInCaption, showIdleCaption,     shapeNormalWindow,
    shapeMaximizedWindow, keepDisplaySize,    serveAdvance,        placeClearButton,
    placeTitleList,       syncListHeight,     hideMinimizedWindow, countStopAsRequest,
    rememberPosition,     switchBlink,
};

} // namespace

void pollTick(window::MainWindow& m) {
    toolkit::SkipFailures guard;
    for (const Step step : pollSteps)
        step(m, guard);
}

} // namespace shell
