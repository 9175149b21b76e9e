/*
 * Builds the player's control bar and its popup menu, both of which work the player through
 * PlayerHooks. A button or seek action calls a hook and then refresh(), which reads state,
 * position and duration back and updates the widgets. The mute flag and the volume are held by the
 * bar itself: the slider's value is the volume, and its valueChanged signal hands it to the
 * player. Nothing here runs a timer, so the clock and the seek slider advance only when refresh()
 * is called from outside.
 */
#include "player/mpv/control_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <cmath>

namespace player::mpv {

namespace {

constexpr int barPixels = 30;

// Fractions are cut off, not rounded: 65.9 gives 1:05 and 3725 gives 1:02:05. The hours appear
// only from 3600 seconds on.
QString clockText(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, gets the dashes as negative
    // values do.
    if (!(seconds >= 0))
        return QStringLiteral("--:--");
    const auto s = static_cast<long long>(seconds);
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ControlBar::ControlBar(QWidget* parent, const PlayerHooks& hooks)
    : QWidget(parent), hooks_(hooks), playPause_(new QToolButton(this)),
      stop_(new QToolButton(this)), seek_(new QSlider(Qt::Horizontal, this)),
      time_(new QLabel(this)), mute_(new QToolButton(this)),
      volume_(new QSlider(Qt::Horizontal, this)) {
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 4, 1);
    row->setSpacing(3);
    // Has to run before the refresh() at the end of the constructor, which puts these icons on the
    // buttons.
    loadIcons();
    stop_->setToolTip(QStringLiteral("停止"));
    // The sliders take the focus by Tab and by a click, and move with the arrow keys: the seek
    // bar by a hundredth and a tenth of the track, the volume by 5 and 10.
    seek_->setRange(0, 1000);
    seek_->setSingleStep(10);
    seek_->setPageStep(100);
    seek_->setFocusPolicy(Qt::StrongFocus);
    volume_->setRange(0, 100);
    // Set before valueChanged is connected, so building the bar does not call the volume hook.
    volume_->setValue(100);
    volume_->setSingleStep(5);
    volume_->setPageStep(10);
    volume_->setFixedWidth(56);
    volume_->setFocusPolicy(Qt::StrongFocus);
    mute_->setToolTip(QStringLiteral("消音"));
    // What a screen reader says; the buttons' names follow what they do (see refresh()).
    setAccessibleName(QStringLiteral("コントロールバー"));
    stop_->setAccessibleName(QStringLiteral("停止"));
    seek_->setAccessibleName(QStringLiteral("再生位置"));
    time_->setAccessibleName(QStringLiteral("経過時間と長さ"));
    volume_->setAccessibleName(QStringLiteral("音量"));
    row->addWidget(playPause_);
    row->addWidget(stop_);
    row->addWidget(seek_, 1);
    row->addWidget(time_);
    row->addWidget(mute_);
    row->addWidget(volume_);

    connect(playPause_, &QToolButton::clicked, this, [this] {
        if (hooks_.playState() == PlayState::Playing)
            hooks_.pause();
        else
            hooks_.play();
        refresh();
    });
    connect(stop_, &QToolButton::clicked, this, [this] {
        hooks_.stop();
        refresh();
    });
    // The slider counts thousandths of the track: 250 in a track of 240 seconds seeks to 60. With
    // no known duration nothing is sought, and refresh() puts the handle back to 0.
    const auto seekToSlider = [this] {
        const double d = hooks_.duration();
        if (d > 0)
            hooks_.seek(d * seek_->value() / 1000.0);
        refresh();
    };
    // A drag seeks where it is let go; a key or a click beside the handle seeks at once.
    // refresh() moves the slider under a signal blocker, so only the user's moves seek.
    connect(seek_, &QSlider::sliderReleased, this, seekToSlider);
    connect(seek_, &QSlider::valueChanged, this, [this, seekToSlider] {
        if (!seek_->isSliderDown())
            seekToSlider();
    });
    connect(mute_, &QToolButton::clicked, this, [this] { setMuted(!muted_); });
    connect(volume_, &QSlider::valueChanged, this, [this](int v) { hooks_.setVolume(v); });
    refresh();
}

QSize ControlBar::sizeHint() const {
    return {320, barPixels};
}

int ControlBar::volume() const {
    return volume_->value();
}

// Goes through the slider, which clamps to 0 to 100 and signals only a real change; the hook is
// therefore not called when the value stays the same.
void ControlBar::setVolume(int volume) {
    volume_->setValue(volume);
}

void ControlBar::stepVolume(int by) {
    volume_->setValue(volume_->value() + by);
}

// The player is told even if the flag is unchanged. The volume slider is left alone, so unmuting
// comes back to the same level.
void ControlBar::setMuted(bool muted) {
    muted_ = muted;
    hooks_.setMute(muted_);
    refresh();
}

void ControlBar::loadIcons() {
    const QStyle* s = style();
    playIcon_ = s->standardIcon(QStyle::SP_MediaPlay);
    pauseIcon_ = s->standardIcon(QStyle::SP_MediaPause);
    volumeIcon_ = s->standardIcon(QStyle::SP_MediaVolume);
    mutedIcon_ = s->standardIcon(QStyle::SP_MediaVolumeMuted);
    stop_->setIcon(s->standardIcon(QStyle::SP_MediaStop));
}

void ControlBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::StyleChange)
        return;
    loadIcons();
    // Forgetting what was shown makes refresh() set the icons again although neither the state nor
    // the mute has changed; -1 matches neither value of the flag.
    shownState_.reset();
    shownMuted_ = -1;
    refresh();
}

void ControlBar::refresh() {
    const PlayState state = hooks_.playState();
    const bool playing = state == PlayState::Playing;
    // Only the step into or out of Playing matters: going from Paused to Stopped keeps the same
    // icon and caption.
    if (!shownState_ || playing != (*shownState_ == PlayState::Playing)) {
        const QString does = playing ? QStringLiteral("一時停止") : QStringLiteral("再生");
        playPause_->setIcon(playing ? pauseIcon_ : playIcon_);
        playPause_->setToolTip(does);
        playPause_->setAccessibleName(does);
    }
    shownState_ = state;
    if (int(muted_) != shownMuted_) {
        mute_->setIcon(muted_ ? mutedIcon_ : volumeIcon_);
        mute_->setAccessibleName(muted_ ? QStringLiteral("消音解除") : QStringLiteral("消音"));
        shownMuted_ = muted_;
    }
    const bool open = isPlayingOrPaused(state);
    // With nothing playing or paused, -1 marks both values as unknown: the slider goes to 0 and
    // the text reads 0:00 / --:--.
    const double pos = open ? hooks_.position() : -1;
    const double dur = open ? hooks_.duration() : -1;
    // While the user holds the handle it is left where it is, or a refresh during the drag would
    // pull it back to the playing position.
    if (!seek_->isSliderDown()) {
        const QSignalBlocker quiet(seek_);
        // Position 61 of 240 seconds gives 254. The test on dur also keeps the division from a
        // zero duration.
        seek_->setValue(pos >= 0 && dur > 0 ? int(std::lround(1000 * pos / dur)) : 0);
    }
    seek_->setEnabled(open && dur > 0);
    const QString text = clockText(open ? pos : 0) + QStringLiteral(" / ") + clockText(dur);
    if (text != time_->text())
        time_->setText(text);
}

// Blocks in exec() until the menu closes. The actions belong to the local menu and go with it, so
// the captured reference to hooks need only outlive this call.
void runPlayerMenu(QWidget* parent, const PlayerHooks& hooks, const QPoint& globalPos) {
    QMenu menu(parent);
    const PlayState state = hooks.playState();
    const DisplaySize display = hooks.displaySize();
    menu.addAction(state == PlayState::Playing ? QStringLiteral("一時停止")
                                               : QStringLiteral("再生"),
                   parent, [&hooks] {
                       // The state is read again on the click, since the track may have ended or
                       // paused while the menu was open; the caption still shows the state at
                       // opening.
                       if (hooks.playState() == PlayState::Playing)
                           hooks.pause();
                       else
                           hooks.play();
                   });
    menu.addAction(QStringLiteral("停止"), parent, [&hooks] { hooks.stop(); });
    menu.addSeparator();
    struct Size {
        DisplaySize value;
        const char* caption;
    };
    for (const Size s : {Size{DisplaySize::Fitted, "ウィンドウに合わせる"},
                         Size{DisplaySize::FullScreen, "全画面表示"}}) {
        QAction* a = menu.addAction(QString::fromUtf8(s.caption), parent,
                                    [&hooks, v = s.value] { hooks.pickDisplaySize(v); });
        a->setCheckable(true);
        // Neither entry is checked when the player reports some other display size.
        a->setChecked(display == s.value);
    }
    // The subtitle tracks of what is open, and none: one of them is checked, as the display sizes.
    const std::vector<SubtitleChoice> subtitles =
        hooks.subtitles ? hooks.subtitles() : std::vector<SubtitleChoice>{};
    // An unset subtitles hook and an empty list look the same here: the whole section, with its
    // entry for none, is left out.
    if (!subtitles.empty()) {
        menu.addSeparator();
        bool anyShown = false;
        for (const SubtitleChoice& s : subtitles) {
            QAction* a =
                menu.addAction(s.caption, parent, [&hooks, id = s.id] { hooks.showSubtitle(id); });
            a->setCheckable(true);
            a->setChecked(s.shown);
            anyShown = anyShown || s.shown;
        }
        // Passes 0 as the id for no subtitle, and is checked only if no track in the list is
        // shown.
        QAction* none =
            menu.addAction(QStringLiteral("字幕なし"), parent, [&hooks] { hooks.showSubtitle(0); });
        none->setCheckable(true);
        none->setChecked(!anyShown);
    }
    menu.exec(globalPos);
}

} // namespace player::mpv
