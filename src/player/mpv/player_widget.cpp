/*
 * Holds a picture above a control bar in one widget and moves both into a separate window for full
 * screen. The mouse, the menu and the full-screen keys act on the engine through the hooks given
 * at construction, while play state changes come back in through playStateChanged(). The picture
 * can be exchanged while the widget lives, so the code reaches it through picture_ or video() each
 * time. Whoever is the parent of the picture and the bar places them: the layout here skips a
 * child that has moved to the full-screen window.
 */
#include "player/mpv/player_widget.h"

#include <QContextMenuEvent>
#include <algorithm>
#include <utility>

#include "player/mpv/control_bar.h"
#include "player/mpv/gl_video_area.h"

namespace player::mpv {

namespace {
// How far one notch of the mouse wheel over the picture moves the volume.
constexpr int volumeNotch = 5;
} // namespace

PlayerWidget::PlayerWidget(QWidget* parent, PlayerHooks hooks)
    : QWidget(parent), hooks_(std::move(hooks)) {
    // The picture's wheel handler uses bar_, which is set one line later; that works because the
    // handler reads it when the wheel turns, not here.
    picture_ = new VideoArea(this, pictureInput());
    bar_ = new ControlBar(this, hooks_);
    setAccessibleName(QStringLiteral("プレーヤー"));
    video()->setAccessibleName(QStringLiteral("映像"));
    // Four refreshes a second once started; playStateChanged() starts the timer.
    refresh_.setInterval(250);
    connect(&refresh_, &QTimer::timeout, this, [this] { bar_->refresh(); });
    layoutChildren();
}

PictureInput PlayerWidget::pictureInput() {
    return {[this] {
                if (hooks_.pictureDoubleClicked)
                    hooks_.pictureDoubleClicked();
                else if (hooks_.displaySize() == DisplaySize::FullScreen)
                    hooks_.pickDisplaySize(DisplaySize::Fitted);
            },
            [this](int notches) { bar_->stepVolume(notches * volumeNotch); }};
}

void PlayerWidget::useOpenGl() {
    replacePicture(new GlVideoArea(this, pictureInput()));
}

void PlayerWidget::useSoftware() {
    replacePicture(new VideoArea(this, pictureInput()));
}

void PlayerWidget::replacePicture(Picture* next) {
    // The old picture lets go of mpv first, since an mpv handle takes one render context at a
    // time. The new one comes back unattached, and the caller attaches it.
    Picture* old = picture_;
    const bool fullScreen = isFullScreenShown();
    old->detach();
    next->setPictureShown(old->pictureShown());
    next->widget()->setAccessibleName(old->widget()->accessibleName());
    picture_ = next;
    // Later: this may run inside a call the old picture made.
    old->widget()->hide();
    old->widget()->deleteLater();
    next->widget()->stackUnder(bar_);
    if (fullScreen)
        fullScreen_->holdPicture(next->widget());
    else
        next->widget()->show();
    layoutChildren();
}

void PlayerWidget::playStateChanged(PlayState state) {
    bar_->refresh();
    // Starting a running QTimer begins its interval anew, so a repeated Playing leaves it alone.
    if (state == PlayState::Playing && !refresh_.isActive())
        refresh_.start();
    else if (state != PlayState::Playing)
        refresh_.stop();
}

PlayerWidget::~PlayerWidget() {
    // The render context goes before any window does. A picture shown full screen is a child of
    // the full-screen window and goes with it; otherwise it is one of ours.
    picture_->detach();
    fullScreen_.reset();
}

void PlayerWidget::refreshBar() {
    bar_->refresh();
}

int PlayerWidget::volume() const {
    return bar_->volume();
}

void PlayerWidget::setVolume(int volume) {
    bar_->setVolume(volume);
}

void PlayerWidget::setMuted(bool muted) {
    bar_->setMuted(muted);
}

int PlayerWidget::barHeightPixels() const {
    return bar_->sizeHint().height();
}

void PlayerWidget::setBarShown(bool shown) {
    // Kept also during full screen, where setFullScreen(false) later reads it to show or hide the
    // bar.
    barShown_ = shown;
    // Over the full-screen picture the bar shows whatever the window shows.
    if (bar_->parentWidget() == this)
        bar_->setVisible(shown);
    layoutChildren();
}

void PlayerWidget::layoutChildren() {
    const int bar = barShown_ ? barHeightPixels() : 0;
    // With a height of 480 and a bar of 40, the picture gets 440 and the bar starts at 440. In a
    // widget lower than the bar the picture shrinks to 0.
    const int h = std::max(0, height() - bar);
    if (video()->parentWidget() == this)
        video()->setGeometry(0, 0, width(), h);
    if (bar_->parentWidget() == this)
        bar_->setGeometry(0, h, width(), bar);
}

void PlayerWidget::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

QWidget* PlayerWidget::fullScreenWindow() const {
    return fullScreen_ ? fullScreen_->window() : nullptr;
}

bool PlayerWidget::isFullScreenShown() const {
    // The window is kept after full screen ends, so its existence alone does not tell.
    return fullScreen_ && fullScreen_->holdsPicture();
}

bool PlayerWidget::fullScreenBarShown() const {
    return isFullScreenShown() && fullScreen_->barShown();
}

void PlayerWidget::setFullScreen(bool on) {
    if (on == isFullScreenShown())
        return;
    if (on) {
        if (!fullScreen_) {
            FullScreenWindow::Callbacks callbacks;
            callbacks.leave = [this] { hooks_.pickDisplaySize(DisplaySize::Fitted); };
            callbacks.menu = [this](const QPoint& globalPos) { openMenu(globalPos); };
            callbacks.key = [this](const QKeyEvent& key) {
                return hooks_.fullScreenKey && hooks_.fullScreenKey(key);
            };
            fullScreen_ = std::make_unique<FullScreenWindow>(std::move(callbacks));
        }
        fullScreen_->show(video(), bar_);
    } else {
        // The children come back before the layout, which passes over those with another parent.
        fullScreen_->giveBack(this);
        bar_->setVisible(barShown_);
        layoutChildren();
        fullScreen_->hide();
    }
}

void PlayerWidget::contextMenuEvent(QContextMenuEvent* event) {
    openMenu(event->globalPos());
}

void PlayerWidget::openMenu(const QPoint& globalPos) {
    runPlayerMenu(this, hooks_, globalPos);
    // The menu works through the same hooks, so what the bar shows may have changed by now.
    bar_->refresh();
}

} // namespace player::mpv
