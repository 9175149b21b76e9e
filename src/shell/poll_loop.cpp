#include "shell/poll_loop.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "playback/track_advance.h"
#include "toolkit/failure.h"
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

// The poll loop's steps, in the order they run, in the guarded mode of the whole tick: a
// statement that can fail (an assignment of the window's size, whose resize handler places the
// player, a placement of the player that can come out negative, the advance's selection of a
// row, a rounding to 32 bits) is skipped when it does, and the tick goes on. The rest cannot fail
// and is written plainly.
using Step = void (*)(window::MainWindow& m, toolkit::SkipFailures& guard);

void rememberWindowState(window::MainWindow& m, toolkit::SkipFailures&) {
    const toolkit::Form& form = m.mainForm;
    if (form.windowState() != toolkit::WindowState::Minimized)
        m.state.windowStateToRestore = form.windowState();
}

// The caption follows the selected title, written only when the title text changed.
void showTitleInCaption(window::MainWindow& m, toolkit::SkipFailures&) {
    window::StateRecord& st = m.state;
    const std::string_view text = m.playlist.selectedTitle();
    if (text == st.titleInCaption)
        return;
    std::string caption;
    caption.reserve(text.size() + captionSuffix.size());
    caption.append(text).append(captionSuffix);
    m.mainForm.setCaption(std::move(caption));
    st.titleInCaption.assign(text);
}

void showIdleCaption(window::MainWindow& m, toolkit::SkipFailures&) {
    toolkit::Form& form = m.mainForm;
    window::StateRecord& st = m.state;
    if (m.player.playState() == player::PlayState::NothingOpen &&
        form.caption() != st.idleCaption) {
        form.setCaption("Pelumo");
        st.idleCaption = form.caption();
    }
}

void shapeNormalWindow(window::MainWindow& m, toolkit::SkipFailures& guard) {
    const window::PlayerLayout& layout = m.layout;
    toolkit::Form& form = m.mainForm;
    player::MediaPlayer& player = m.player;
    const std::int32_t& listPanelWidth = m.shared.listPanelWidth;
    if (form.windowState() != toolkit::WindowState::Normal)
        return;
    if (form.width() < layout.minimumWindowWidthWithoutList() && m.state.listPanelHidden)
        guard.run([&] { form.setWidth(layout.minimumWindowWidthWithoutList()); });
    guard.run([&] {
        player.setWidth(
            layout.normalPlayerWidth(form.width(), listPanelWidth, m.listPanelItem.checked()));
    });
    if (form.height() < layout.minimumWindowHeight())
        guard.run([&] { form.setHeight(layout.minimumWindowHeight()); });
    guard.run([&] { player.setHeight(layout.playerHeight(form.height())); });
}

// The player keeps its left and top.
void shapeMaximizedWindow(window::MainWindow& m, toolkit::SkipFailures& guard) {
    const toolkit::Form& form = m.mainForm;
    player::MediaPlayer& player = m.player;
    if (form.windowState() != toolkit::WindowState::Maximized)
        return;
    guard.run([&] {
        const window::Extent size =
            m.layout.maximizedPlayer(form.width(), form.height(), m.shared.listPanelWidth);
        player.move(player.left(), player.top(), size.width, size.height);
    });
}

// Full screen and fitted are kept; any other size is fitted again.
void keepDisplaySize(window::MainWindow& m, toolkit::SkipFailures&) {
    const player::DisplaySize size = m.player.displaySize();
    if (size != player::DisplaySize::Fitted && size != player::DisplaySize::FullScreen)
        m.player.setDisplaySize(player::DisplaySize::Fitted);
}

void serveAdvance(window::MainWindow& m, toolkit::SkipFailures& guard) {
    guard.run([&] { playback::serveAdvanceRequest(m); });
}

// The button and the list keep their sizes, so their moves cannot fail.
void placeClearButton(window::MainWindow& m, toolkit::SkipFailures&) {
    m.clearButton.move(m.layout.clearButtonLeft(m.player.width()), 0);
}

void placeTitleList(window::MainWindow& m, toolkit::SkipFailures&) {
    m.titleList.move(m.layout.titleListLeft(m.player.width()), m.clearButton.height());
}

// Only when the player height changed; a height that does not fit 32 bits is copied again on
// the next tick.
void syncListHeight(window::MainWindow& m, toolkit::SkipFailures& guard) {
    window::StateRecord& st = m.state;
    if (m.player.height() == st.listHeightSyncedTo)
        return;
    m.titleList.setHeight(m.player.height());
    guard.run([&] { st.listHeightSyncedTo = roundToInt32(m.player.height()); });
}

// A minimized window goes to the tray. Without a notification area nothing could bring a hidden
// window back, so it then stays minimized. A window already in the tray is not hidden again on
// every tick.
void hideMinimizedWindow(window::MainWindow& m, toolkit::SkipFailures&) {
    toolkit::Form& form = m.mainForm;
    if (form.windowState() == toolkit::WindowState::Minimized && form.visible() &&
        m.services.desktop.trayAvailable())
        form.hide();
}

// Every tick that still reads stopped raises one more request.
void countStopAsRequest(window::MainWindow& m, toolkit::SkipFailures&) {
    if (m.player.playState() == player::PlayState::Stopped)
        m.advanceQueue.raise();
}

// In the normal state only.
void rememberPosition(window::MainWindow& m, toolkit::SkipFailures& guard) {
    const toolkit::Form& form = m.mainForm;
    window::StoredPosition& stored = m.state.positionToStore;
    if (form.windowState() != toolkit::WindowState::Normal)
        return;
    if (form.top() != stored.top)
        guard.run([&] { stored.top = roundToInt32(form.top()); });
    if (form.left() != stored.left)
        guard.run([&] { stored.left = roundToInt32(form.left()); });
}

// The disc turns while a track plays; enabling an enabled timer keeps its period.
void switchBlink(window::MainWindow& m, toolkit::SkipFailures&) {
    m.blinkTimer.setEnabled(m.player.playState() == player::PlayState::Playing);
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
