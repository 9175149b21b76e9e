#include "player/mpv/player_widget.h"

#include "player/mpv/engine_library.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <cmath>
#include <utility>

namespace player::mpv {

namespace {

constexpr int barPixels = 30;

QString clockText(double seconds) {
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

VideoArea::VideoArea(QWidget* parent, std::function<void()> onDoubleClick)
    : QWidget(parent), onDoubleClick_(std::move(onDoubleClick)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoArea::~VideoArea() {
    detach();
}

QSize VideoArea::targetSize() const {
    const qreal dpr = devicePixelRatioF();
    return {std::max(1, int(std::lround(width() * dpr))),
            std::max(1, int(std::lround(height() * dpr)))};
}

bool VideoArea::attach(const MpvApi& lib, mpv_handle* mpv) {
    detach();
    api_ = &lib;
    char api[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context* render = nullptr;
    if (api_->mpv_render_context_create(&render, mpv, params) < 0)
        return false;
    {
        const std::lock_guard lock(mutex_);
        quit_ = false;
        updatePending_ = true;
        resized_ = true;
        target_ = targetSize();
    }
    // Called on mpv's threads; it may only wake the render thread.
    api_->mpv_render_context_set_update_callback(
        render,
        [](void* self) {
            auto* area = static_cast<VideoArea*>(self);
            {
                const std::lock_guard lock(area->mutex_);
                area->updatePending_ = true;
            }
            area->wake_.notify_one();
        },
        this);
    thread_ = std::thread([this, render] { renderLoop(render); });
    return true;
}

void VideoArea::detach() {
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void VideoArea::renderLoop(mpv_render_context* render) {
    QImage image;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || updatePending_ || resized_; });
        if (quit_)
            break;
        const bool updated = std::exchange(updatePending_, false);
        const bool resized = std::exchange(resized_, false);
        const QSize size = target_;
        lock.unlock();

        const uint64_t flags = updated ? api_->mpv_render_context_update(render) : 0;
        if ((flags & MPV_RENDER_UPDATE_FRAME) || resized) {
            if (image.size() != size)
                image = QImage(size, QImage::Format_RGB32);
            int sizeParam[2] = {image.width(), image.height()};
            // Format_RGB32 is 0xffRRGGBB in native order: blue first in memory on little-endian.
            char format[] = "bgr0";
            size_t stride = static_cast<size_t>(image.bytesPerLine());
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            api_->mpv_render_context_render(render, params);
            lock.lock();
            std::swap(shown_, image);
            lock.unlock();
            QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
        }
        lock.lock();
    }
    lock.unlock();
    api_->mpv_render_context_free(render);
}

void VideoArea::setPictureShown(bool shown) {
    if (shown == pictureShown_)
        return;
    pictureShown_ = shown;
    update();
}

void VideoArea::resizeEvent(QResizeEvent*) {
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        target_ = targetSize();
        resized_ = true;
    }
    wake_.notify_one();
}

void VideoArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::lock_guard lock(mutex_);
    if (shown_.isNull() || !pictureShown_) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), shown_);
}

void VideoArea::mouseDoubleClickEvent(QMouseEvent*) {
    if (onDoubleClick_)
        onDoubleClick_();
}

ControlBar::ControlBar(QWidget* parent, const PlayerHooks& hooks)
    : QWidget(parent), hooks_(hooks), playPause_(new QToolButton(this)),
      stop_(new QToolButton(this)), seek_(new QSlider(Qt::Horizontal, this)),
      time_(new QLabel(this)), mute_(new QToolButton(this)),
      volume_(new QSlider(Qt::Horizontal, this)) {
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 4, 1);
    row->setSpacing(3);
    loadIcons();
    stop_->setToolTip(QStringLiteral("停止"));
    seek_->setRange(0, 1000);
    seek_->setFocusPolicy(Qt::NoFocus);
    volume_->setRange(0, 100);
    volume_->setValue(100);
    volume_->setFixedWidth(56);
    volume_->setFocusPolicy(Qt::NoFocus);
    mute_->setToolTip(QStringLiteral("消音"));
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
    connect(seek_, &QSlider::sliderReleased, this, [this] {
        const double d = hooks_.duration();
        if (d > 0)
            hooks_.seek(d * seek_->value() / 1000.0);
        refresh();
    });
    connect(mute_, &QToolButton::clicked, this, [this] {
        muted_ = !muted_;
        hooks_.setMute(muted_);
        refresh();
    });
    connect(volume_, &QSlider::valueChanged, this, [this](int v) { hooks_.setVolume(v); });
    refresh();
}

QSize ControlBar::sizeHint() const {
    return {320, barPixels};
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
    shownState_.reset();
    shownMuted_ = -1;
    refresh();
}

void ControlBar::refresh() {
    const PlayState state = hooks_.playState();
    const bool playing = state == PlayState::Playing;
    if (!shownState_ || playing != (*shownState_ == PlayState::Playing)) {
        playPause_->setIcon(playing ? pauseIcon_ : playIcon_);
        playPause_->setToolTip(playing ? QStringLiteral("一時停止") : QStringLiteral("再生"));
    }
    shownState_ = state;
    if (int(muted_) != shownMuted_) {
        mute_->setIcon(muted_ ? mutedIcon_ : volumeIcon_);
        shownMuted_ = muted_;
    }
    const bool open = state == PlayState::Paused || playing;
    const double pos = open ? hooks_.position() : -1;
    const double dur = open ? hooks_.duration() : -1;
    if (!seek_->isSliderDown())
        seek_->setValue(pos >= 0 && dur > 0 ? int(std::lround(1000 * pos / dur)) : 0);
    seek_->setEnabled(open && dur > 0);
    const QString text = clockText(open ? pos : 0) + QStringLiteral(" / ") + clockText(dur);
    if (text != time_->text())
        time_->setText(text);
}

PlayerWidget::PlayerWidget(QWidget* parent, PlayerHooks hooks)
    : QWidget(parent), hooks_(std::move(hooks)) {
    video_ = new VideoArea(this, [this] {
        if (hooks_.displaySize() == DisplaySize::FullScreen)
            hooks_.pickDisplaySize(DisplaySize::Fitted);
    });
    bar_ = new ControlBar(this, hooks_);
    refresh_.setInterval(250);
    connect(&refresh_, &QTimer::timeout, this, [this] { bar_->refresh(); });
    layoutChildren();
}

void PlayerWidget::playStateChanged(PlayState state) {
    bar_->refresh();
    if (state == PlayState::Playing && !refresh_.isActive())
        refresh_.start();
    else if (state != PlayState::Playing)
        refresh_.stop();
}

PlayerWidget::~PlayerWidget() {
    // The render context goes before any window does. A picture shown full screen is a child of
    // the full-screen window and goes with it; otherwise it is one of ours.
    video_->detach();
    if (fullWindow_) {
        fullWindow_->removeEventFilter(this);
        video_->removeEventFilter(this);
        fullWindow_.reset();
    }
}

int PlayerWidget::barHeightPixels() const {
    return bar_->sizeHint().height();
}

void PlayerWidget::setBarShown(bool shown) {
    barShown_ = shown;
    bar_->setVisible(shown);
    layoutChildren();
}

void PlayerWidget::layoutChildren() {
    const int bar = barShown_ ? barHeightPixels() : 0;
    const int h = std::max(0, height() - bar);
    if (video_->parentWidget() == this)
        video_->setGeometry(0, 0, width(), h);
    bar_->setGeometry(0, h, width(), bar);
}

void PlayerWidget::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

bool PlayerWidget::isFullScreenShown() const {
    return fullWindow_ && video_->parentWidget() == fullWindow_.get();
}

void PlayerWidget::setFullScreen(bool on) {
    if (on == isFullScreenShown())
        return;
    if (on) {
        if (!fullWindow_) {
            fullWindow_ = std::make_unique<QWidget>();
            fullWindow_->setWindowTitle(QStringLiteral("Pelumo"));
            fullWindow_->setStyleSheet(QStringLiteral("background: black"));
            fullWindow_->installEventFilter(this);
        }
        video_->setParent(fullWindow_.get());
        video_->setGeometry(fullWindow_->rect());
        video_->show();
        video_->installEventFilter(this);
        fullWindow_->showFullScreen();
        fullWindow_->activateWindow();
        fullWindow_->setFocus();
    } else {
        video_->removeEventFilter(this);
        video_->setParent(this);
        video_->show();
        layoutChildren();
        fullWindow_->hide();
    }
}

bool PlayerWidget::eventFilter(QObject* watched, QEvent* event) {
    if (fullWindow_ && watched == fullWindow_.get()) {
        switch (event->type()) {
        case QEvent::Resize:
            if (isFullScreenShown())
                video_->setGeometry(fullWindow_->rect());
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                hooks_.pickDisplaySize(DisplaySize::Fitted);
                return true;
            }
            break;
        case QEvent::Close:
            // The window manager's close leaves full screen; the window itself stays for later.
            hooks_.pickDisplaySize(DisplaySize::Fitted);
            event->ignore();
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::ContextMenu && isFullScreenShown() &&
        (watched == video_ || watched == fullWindow_.get())) {
        openMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PlayerWidget::contextMenuEvent(QContextMenuEvent* event) {
    openMenu(event->globalPos());
}

void PlayerWidget::openMenu(const QPoint& globalPos) {
    QMenu menu(this);
    const PlayState state = hooks_.playState();
    const DisplaySize display = hooks_.displaySize();
    menu.addAction(state == PlayState::Playing ? QStringLiteral("一時停止")
                                               : QStringLiteral("再生"),
                   this, [this] {
                       if (hooks_.playState() == PlayState::Playing)
                           hooks_.pause();
                       else
                           hooks_.play();
                   });
    menu.addAction(QStringLiteral("停止"), this, [this] { hooks_.stop(); });
    menu.addSeparator();
    struct Size {
        DisplaySize value;
        const char* caption;
    };
    for (const Size s : {Size{DisplaySize::Fitted, "ウィンドウに合わせる"},
                         Size{DisplaySize::FullScreen, "全画面表示"}}) {
        QAction* a = menu.addAction(QString::fromUtf8(s.caption), this,
                                    [this, v = s.value] { hooks_.pickDisplaySize(v); });
        a->setCheckable(true);
        a->setChecked(display == s.value);
    }
    menu.exec(globalPos);
    bar_->refresh();
}

} // namespace player::mpv
