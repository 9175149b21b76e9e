#include "player/mpv/mpv_player.h"

#include <QObject>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>

#include "player/mpv/file_gate.h"
#include "player/mpv/media_path.h"
#include "player/mpv/midi_gate.h"
#include "player/mpv/output_volume.h"
#include "player/mpv/player_widget.h"
#include "toolkit/failure.h"
#include "toolkit/twips.h"

namespace player::mpv {

namespace {

// How long a put may wait for mpv to open a file before it counts as failed.
constexpr std::chrono::milliseconds openTimeout{5000};
// How long a seek may wait for mpv to land at the new place.
constexpr std::chrono::milliseconds seekTimeout{1000};

} // namespace

MpvPlayer::MpvPlayer(QWidget* parent, Options options)
    : options_(std::move(options)), notifier_(std::make_unique<QObject>()) {
    // mpv refuses to start unless numbers are formatted the C way; Qt may have set the locale.
    std::setlocale(LC_NUMERIC, "C");

    PlayerHooks hooks;
    hooks.playState = [this] { return playState(); };
    hooks.play = [this] { play(); };
    hooks.pause = [this] { pause(); };
    hooks.stop = [this] { stop(); };
    hooks.pickDisplaySize = [this](DisplaySize v) { setDisplaySize(v); };
    hooks.displaySize = [this] { return display_; };
    hooks.position = [this] { return timePos(); };
    hooks.duration = [this] { return mediaDuration(); };
    // The bar's seek comes from a Qt signal, where nothing may be thrown: a seek mpv refuses has
    // been said on stderr, and the bar shows where the track still is.
    hooks.seek = [this](double s) {
        if (!seekable())
            return;
        try {
            seek(s);
        } catch (const toolkit::Failure&) {
        }
    };
    hooks.setVolume = [this](int v) { applyVolume(v); };
    hooks.setMute = [this](bool m) { applyMute(m); };
    hooks.subtitles = [this] { return subtitleChoices(); };
    hooks.showSubtitle = [this](std::int64_t id) { showSubtitle(id); };
    hooks.pictureDoubleClicked = options_.onPictureDoubleClick;
    hooks.fullScreenKey = options_.onFullScreenKey;
    reconnect_.setSingleShot(true);
    QObject::connect(&reconnect_, &QTimer::timeout, notifier_.get(), [this] { reconnectOutput(); });
    widget_ = new PlayerWidget(parent, std::move(hooks));
    widget_->show();
}

MpvPlayer::~MpvPlayer() {
    reconnect_.stop();
    if (starting_.joinable())
        starting_.join();
    // The render context goes before the mpv handle, and the handle before the widget.
    if (widget_)
        widget_->picture()->detach();
    if (mpv_)
        lib_->mpv.mpv_terminate_destroy(mpv_);
    delete widget_.data();
}

PlayerWidget* MpvPlayer::widget() const {
    return widget_.data();
}

int64_t MpvPlayer::engineListLength() {
    int64_t count = -1;
    if (engineReady() &&
        lib_->mpv.mpv_get_property(mpv_, "playlist-count", MPV_FORMAT_INT64, &count) < 0)
        count = -1;
    return count;
}

int64_t MpvPlayer::engineCount(const char* property) {
    int64_t count = -1;
    if (engineReady() && lib_->mpv.mpv_get_property(mpv_, property, MPV_FORMAT_INT64, &count) < 0)
        count = -1;
    return count;
}

std::string MpvPlayer::engineText(const char* property) {
    std::string text;
    if (!engineReady())
        return text;
    if (char* value = lib_->mpv.mpv_get_property_string(mpv_, property)) {
        text = value;
        lib_->mpv.mpv_free(value);
    }
    return text;
}

int MpvPlayer::dpi() const {
    // Without the widget, 0: the conversions then count 96 dpi.
    return widget_ ? widget_->logicalDpiX() : 0;
}

double MpvPlayer::barHeight() const {
    const int px = widget_ ? widget_->barHeightPixels() : 30;
    return toolkit::toTwips(px, dpi());
}

double MpvPlayer::controlBarHeight() const {
    return showControls_ || showPosition_ ? barHeight() : 0;
}

void MpvPlayer::placementChanged() {
    if (!widget_)
        return;
    const int d = dpi();
    const QRect r(toolkit::toPixels(left(), d), toolkit::toPixels(top(), d),
                  toolkit::toPixels(width(), d), toolkit::toPixels(height(), d));
    if (widget_->geometry() != r)
        widget_->setGeometry(r);
}

void MpvPlayer::drainEvents() {
    // A read made while an event is handled (the bar reads the state when a seek lands) leaves the
    // queue to the loop that handles it: the next mpv_wait_event would overwrite the event that
    // loop still holds, and its news stay flagged for the next read after it.
    if (handling_)
        return;
    news_.store(false);
    if (!engineReady())
        return;
    while (handleNextEvent(0) != MPV_EVENT_NONE) {
    }
}

mpv_event_id MpvPlayer::handleNextEvent(double timeout) {
    const mpv_event* e = lib_->mpv.mpv_wait_event(mpv_, timeout);
    const mpv_event_id id = e->event_id;
    if (id == MPV_EVENT_NONE)
        return id;
    struct Handling {
        bool& flag;
        explicit Handling(bool& f) : flag(f) { flag = true; }
        ~Handling() { flag = false; }
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;
    } handling(handling_);
    handleEvent(*e);
    return id;
}

void MpvPlayer::handleEvent(const mpv_event& e) {
    switch (e.event_id) {
    case MPV_EVENT_START_FILE:
        started_ = static_cast<const mpv_event_start_file*>(e.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (entry_ != 0 && started_ == entry_ && !ended_) {
            loaded_ = true;
            setState(paused_ ? PlayState::Paused : PlayState::Playing);
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* p = static_cast<const mpv_event_property*>(e.data);
        const std::string_view name(p->name);
        if (name == "duration") {
            announce(PlayerChange::Length);
            break;
        }
        if (name == "seekable") {
            announce(PlayerChange::Seekable);
            break;
        }
        if (name == "current-ao") {
            outputChanged(p->format == MPV_FORMAT_STRING ? *static_cast<char**>(p->data) : "");
            break;
        }
        if (p->format != MPV_FORMAT_FLAG || name != "eof-reached" ||
            !*static_cast<const int*>(p->data))
            break;
        // The loaded entry ran to its end (or broke off) and stays open at it.
        if (entry_ == 0 || started_ != entry_ || !loaded_ || ended_)
            break;
        ended_ = true;
        heldAtEnd_ = true;
        setState(PlayState::Stopped);
        entry_ = 0;
        if (widget_)
            widget_->picture()->setPictureShown(false);
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(e.data);
        if (entry_ == 0 || end->playlist_entry_id != entry_)
            break;
        ended_ = true;
        // A file that never loaded did not open; one that loaded has stopped, whether it ran to
        // its end, was stopped or broke off on a decoding error, so the next track can follow.
        setState(loaded_ ? PlayState::Stopped : PlayState::NothingOpen);
        entry_ = 0;
        break;
    }
    case MPV_EVENT_HOOK: {
        // mpv is about to open a file: the put's entry opens what the put checked. mpv waits
        // for the answer, whatever it is.
        const auto* hook = static_cast<const mpv_event_hook*>(e.data);
        if (std::string_view(hook->name) == "on_load" && entry_ != 0 && started_ == entry_ &&
            !checkedUri_.empty())
            mpvTook(lib_->mpv,
                    lib_->mpv.mpv_set_property_string(mpv_, "stream-open-filename",
                                                      checkedUri_.c_str()),
                    "to open the checked file");
        mpvTook(lib_->mpv, lib_->mpv.mpv_hook_continue(mpv_, hook->id), "to go on loading");
        break;
    }
    case MPV_EVENT_AUDIO_RECONFIG:
        if (outputVolume_)
            outputVolume_->outputOpened();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // A seek has landed: the bar shows where, also while paused, when it does not look by
        // itself.
        if (widget_)
            widget_->refreshBar();
        break;
    case MPV_EVENT_SHUTDOWN:
        setState(PlayState::NothingOpen);
        entry_ = 0;
        break;
    default:
        break;
    }
}

// The listeners are told from the event loop, never inside the handling of mpv's events: a
// listener reads the player, and a read may drain the events that are being handled.
void MpvPlayer::announce(PlayerChange change) {
    QMetaObject::invokeMethod(
        notifier_.get(), [this, change] { tell(change); }, Qt::QueuedConnection);
}

// When the sound server goes (a crash, a restart by the desktop), mpv reopens its audio output
// from the list, finds neither PipeWire nor PulseAudio, and plays on into the null output; it
// tries the list again only at the next file (so does mpv's own player). So while the null output
// stands in for one that played before, the player has mpv reopen the output until the server is
// back: twice a second for the first five seconds (a restart takes a second or two), then less
// often, since every try that fails costs libasound's complaint on stderr. On a machine without
// sound the null output is the first and only one, and nothing is retried.
void MpvPlayer::outputChanged(const std::string& output) {
    output_ = output;
    if (output_ != "null") {
        if (!output_.empty())
            soundOutputSeen_ = true;
        reconnect_.stop();
        reconnectTries_ = 0;
        return;
    }
    if (soundOutputSeen_ && !reconnect_.isActive())
        reconnect_.start(reconnectDelay());
}

std::chrono::milliseconds MpvPlayer::reconnectDelay() const {
    constexpr std::chrono::milliseconds soon{500}, seldom{10000};
    constexpr int soonTries = 10;
    if (reconnectTries_ < soonTries)
        return soon;
    return std::min(seldom, soon * (1 << std::min(reconnectTries_ - soonTries + 1, 5)));
}

void MpvPlayer::reconnectOutput() {
    if (output_ != "null" || !engineReady())
        return;
    const char* cmd[] = {"ao-reload", nullptr};
    mpvTook(lib_->mpv, lib_->mpv.mpv_command(mpv_, cmd), "to reopen the audio output");
    ++reconnectTries_;
    reconnect_.start(reconnectDelay());
}

void MpvPlayer::setState(PlayState state) {
    const bool changed = state != state_;
    state_ = state;
    if (!changed)
        return;
    if (widget_)
        widget_->playStateChanged(state);
    announce(PlayerChange::PlayState);
}

PlayState MpvPlayer::playState() {
    if (news_.load(std::memory_order_relaxed))
        drainEvents();
    return state_;
}

std::string MpvPlayer::openedPath() const {
    return state_ == PlayState::NothingOpen ? std::string() : openedPath_;
}

void MpvPlayer::open(const std::string& path) {
    fileName_ = path;
    open(path, true);
    announce(PlayerChange::Track);
}

void MpvPlayer::open(const std::string& path, bool takeSize) {
    const bool engine = engineReady();
    drainEvents();
    const bool follow = heldAtEnd_;
    heldAtEnd_ = false;
    entry_ = 0;
    loaded_ = false;
    ended_ = false;
    setState(PlayState::NothingOpen);
    openedPath_.clear();
    if (!engine)
        return;
    midi_->disarm();
    disarmCheckedFile();

    if (widget_)
        widget_->picture()->setPictureShown(false);
    const auto local = localMedia(path);
    if (!local) {
        stopEngine();
        return;
    }
    const std::string target = midi_->route(*local);
    if (files_ && !local->midi)
        checkedUri_ = files_->arm(*local);

    // A file loads paused while mpv is: its state is read from this flag when it has loaded.
    int no = 0;
    if (mpvTook(lib_->mpv, lib_->mpv.mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &no),
                "pause=no"))
        paused_ = false;
    // After an end the new file is put after the held one, so mpv moves on to it as to the next
    // entry of a list: the old file's last sound plays out while the new one opens.
    const char* cmd[] = {"loadfile", target.c_str(), follow ? "append-play" : "replace", nullptr};
    mpv_node result;
    if (!mpvTook(lib_->mpv, lib_->mpv.mpv_command_ret(mpv_, cmd, &result), "to load a file"))
        return;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (std::string_view(result.u.list->keys[i]) == "playlist_entry_id" &&
                result.u.list->values[i].format == MPV_FORMAT_INT64)
                entry_ = result.u.list->values[i].u.int64;
        }
    }
    lib_->mpv.mpv_free_node_contents(&result);
    if (entry_ == 0)
        return;

    // The put returns once this entry has loaded or ended; events of the entry it replaced are
    // handled on the way and ignored by their id.
    const auto deadline = std::chrono::steady_clock::now() + openTimeout;
    while (!loaded_ && !ended_) {
        const auto left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            entry_ = 0;
            disarmCheckedFile();
            setState(PlayState::NothingOpen);
            stopEngine();
            return;
        }
        handleNextEvent(left.count());
    }
    // mpv has opened the file (it keeps it open while it plays it) or given it up.
    disarmCheckedFile();
    if (follow) {
        const char* clear[] = {"playlist-clear", nullptr};
        mpvTook(lib_->mpv, lib_->mpv.mpv_command(mpv_, clear), "to drop the track held at its end");
    }
    if (!loaded_)
        return;
    openedPath_ = local->path;
    int64_t videoTrack = 0;
    const bool picture = lib_->mpv.mpv_get_property(mpv_, "current-tracks/video/id",
                                                    MPV_FORMAT_INT64, &videoTrack) >= 0;
    if (widget_)
        widget_->picture()->setPictureShown(picture);
    if (picture)
        addSideSubtitles(local->path);
    showChosenSubtitle();
    if (takeSize)
        takeMediaSize();
}

void MpvPlayer::disarmCheckedFile() {
    if (files_)
        files_->disarm();
    checkedUri_.clear();
}

void MpvPlayer::takeMediaSize() {
    int64_t w = 0, h = 0;
    double par = 1;
    // A file without a picture has none of these: it takes the size of one without a picture.
    if (lib_->mpv.mpv_get_property(mpv_, "current-tracks/video/demux-w", MPV_FORMAT_INT64, &w) <
            0 ||
        lib_->mpv.mpv_get_property(mpv_, "current-tracks/video/demux-h", MPV_FORMAT_INT64, &h) < 0)
        w = h = 0;
    if (lib_->mpv.mpv_get_property(mpv_, "current-tracks/video/demux-par", MPV_FORMAT_DOUBLE,
                                   &par) < 0 ||
        !(par > 0))
        par = 1;
    const double bar = controlBarHeight();
    if (w <= 0 || h <= 0) {
        // No picture: the bar under a small black area, about the width of a small video.
        takeSize(audioWidth, audioPictureHeight + bar);
        return;
    }
    const auto px = static_cast<int>(std::lround(double(w) * par));
    takeSize(toolkit::toTwips(px, dpi()), toolkit::toTwips(int(h), dpi()) + bar);
}

void MpvPlayer::setDisplaySize(DisplaySize size) {
    display_ = size;
    if (widget_)
        widget_->setFullScreen(size == DisplaySize::FullScreen);
}

void MpvPlayer::applyBar(bool wasShown) {
    const bool shown = showControls_ || showPosition_;
    if (widget_)
        widget_->setBarShown(shown);
    if (shown == wasShown)
        return;
    const double h = PlacedPlayer::height();
    const double bar = barHeight();
    takeSize(width(), shown ? h + bar : std::max(0.0, h - bar));
}

void MpvPlayer::setShowControls(bool show) {
    const bool was = showControls_ || showPosition_;
    showControls_ = show;
    applyBar(was);
}

void MpvPlayer::setShowPositionControls(bool show) {
    const bool was = showControls_ || showPosition_;
    showPosition_ = show;
    applyBar(was);
}

void MpvPlayer::play() {
    const PlayState state = playState();
    if (state == PlayState::Paused) {
        int no = 0;
        if (!mpvTook(lib_->mpv, lib_->mpv.mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &no),
                     "pause=no"))
            return;
        paused_ = false;
        setState(PlayState::Playing);
    } else if (state == PlayState::Stopped && !openedPath_.empty()) {
        open(std::string(openedPath_), false);
    }
}

void MpvPlayer::pause() {
    if (playState() != PlayState::Playing)
        return;
    int yes = 1;
    if (!mpvTook(lib_->mpv, lib_->mpv.mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &yes),
                 "pause=yes"))
        return;
    paused_ = true;
    setState(PlayState::Paused);
}

void MpvPlayer::stop() {
    if (!isPlayingOrPaused(playState()))
        return;
    if (!stopEngine())
        return;
    // The entry is given up before its END_FILE (reason stop) is read, so that it cannot change
    // the state later.
    entry_ = 0;
    heldAtEnd_ = false;
    setState(PlayState::Stopped);
    if (widget_)
        widget_->picture()->setPictureShown(false);
}

bool MpvPlayer::stopEngine() {
    const char* cmd[] = {"stop", nullptr};
    return mpvTook(lib_->mpv, lib_->mpv.mpv_command(mpv_, cmd), "to stop");
}

double MpvPlayer::timePos() const {
    double v = -1;
    if (entry_ == 0)
        return -1;
    if (lib_->mpv.mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &v) < 0)
        return -1;
    return v;
}

bool MpvPlayer::hasCurrentEntry() {
    const PlayState state = playState();
    // A file held open at its end is no current track: a seek must not start it again.
    return entry_ != 0 && isPlayingOrPaused(state);
}

double MpvPlayer::position() {
    return hasCurrentEntry() ? std::max(0.0, timePos()) : 0;
}

double MpvPlayer::length() {
    return hasCurrentEntry() ? std::max(0.0, mediaDuration()) : 0;
}

bool MpvPlayer::seekable() {
    if (!hasCurrentEntry())
        return false;
    int flag = 0;
    return lib_->mpv.mpv_get_property(mpv_, "seekable", MPV_FORMAT_FLAG, &flag) >= 0 && flag;
}

void MpvPlayer::seek(double seconds) {
    if (!seekable())
        throw toolkit::Failure("player: nothing seekable is open");
    const double length = mediaDuration();
    seconds = std::max(0.0, length > 0 ? std::min(seconds, length) : seconds);
    // What is queued already comes from before, among it the landing of an earlier seek.
    drainEvents();
    if (!seekable())
        throw toolkit::Failure("player: nothing seekable is open");
    const std::string to = std::to_string(seconds);
    const char* cmd[] = {"seek", to.c_str(), "absolute", nullptr};
    if (!mpvTook(lib_->mpv, lib_->mpv.mpv_command(mpv_, cmd), "to seek"))
        throw toolkit::Failure("player: seek refused");
    // mpv seeks on its own thread; until it lands, time-pos may still read the place before.
    // Waiting for the landing (a few milliseconds on a local file) makes every read after the
    // seek, the bar's among them, see the new place.
    const auto until = std::chrono::steady_clock::now() + seekTimeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (handleNextEvent(double(left.count()) / 1000) == MPV_EVENT_PLAYBACK_RESTART ||
            entry_ == 0)
            break;
    }
    announce(PlayerChange::Seeked);
}

int MpvPlayer::volume() {
    return int(std::lround(volume_ >= 0 ? volume_ : 100));
}

void MpvPlayer::setVolume(int volume) {
    volume = std::clamp(volume, 0, 100);
    // Through the bar, which shows it and hands it on to applyVolume.
    if (widget_)
        widget_->setVolume(volume);
    else
        applyVolume(volume);
}

void MpvPlayer::applyVolume(int volume) {
    const bool changed = volume != volume_;
    volume_ = volume;
    if (outputVolume_)
        outputVolume_->setVolume(volume_);
    if (changed)
        announce(PlayerChange::Volume);
}

void MpvPlayer::setMuted(bool muted) {
    // Through the bar, which shows it and hands it on to applyMute.
    if (widget_)
        widget_->setMuted(muted);
    else
        applyMute(muted);
}

void MpvPlayer::applyMute(bool muted) {
    const bool changed = mute_ != int(muted);
    mute_ = muted ? 1 : 0;
    if (outputVolume_)
        outputVolume_->setMute(muted);
    if (changed)
        announce(PlayerChange::Volume);
}

double MpvPlayer::mediaDuration() const {
    double v = -1;
    if (entry_ == 0)
        return -1;
    if (lib_->mpv.mpv_get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &v) < 0)
        return -1;
    return v;
}

std::unique_ptr<player::PlacedPlayer> createPlayer(QWidget* parent, Options options) {
    return std::make_unique<MpvPlayer>(parent, options);
}

} // namespace player::mpv
