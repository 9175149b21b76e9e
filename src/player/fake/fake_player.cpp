/*
 * Simulates a media player in memory: opening a path looks up its script, and time passes only by
 * the injected clock. The position is a base in positionMs_ plus the clock time since
 * runningSince_; enter() folds the second into the first at a state change and starts a new run
 * for Playing. No timer ends a track: playState() notices the end when it is asked, which is why
 * position() asks it first.
 */
#include "player/fake/fake_player.h"
#include <algorithm>
#include <filesystem>

#include "toolkit/failure.h"

namespace player {

std::string FakePlayer::openedPath() const {
    if (fileName_.empty() || state_ == PlayState::NothingOpen)
        return {};
    // An absolute fileName_ replaces currentFolder in the join. The normalising is purely textual:
    // clips/../a.mp4 becomes /home/user/a.mp4 whether or not it exists.
    return (std::filesystem::path(currentFolder) / fileName_).lexically_normal().string();
}

void FakePlayer::open(const std::string& path) {
    calls.push_back("put:" + path);
    ++opens_;
    fileName_ = path;
    const auto it = scripts_.find(path);
    const Script s = it != scripts_.end() ? it->second : defaultScript;
    positionMs_ = 0;
    lengthMs_.reset();
    seekable_ = false;
    if (!s.opens) {
        enter(PlayState::NothingOpen);
        tell(PlayerChange::Track);
        return;
    }
    lengthMs_ = s.durationMs;
    seekable_ = s.seekable;
    // Listeners told of the state here already read the new length and seekability, but still the
    // old size; Track is told once the size is taken.
    enter(PlayState::Playing);
    barHeight_ = s.barHeight;
    // The scripted height includes the bar: 3600 with a bar of 690 gives 2910 while the bar is
    // hidden.
    takeSize(s.width, barShown() ? s.height : s.height - s.barHeight);
    tell(PlayerChange::Track);
}

PlayState FakePlayer::playState() {
    if (state_ == PlayState::Playing && lengthMs_ && runningSince_ && playedMs() >= *lengthMs_)
        finish();
    return state_;
}

void FakePlayer::finish() {
    if (lengthMs_) {
        runningSince_.reset();
        positionMs_ = *lengthMs_;
    }
    enter(PlayState::Stopped);
}

void FakePlayer::enter(PlayState state) {
    const bool changed = state != state_;
    // Needs the old runningSince_, so it comes before the reset: a base of 2000 ms running since
    // 5000 and paused at 6500 becomes 3500.
    positionMs_ = playedMs();
    runningSince_.reset();
    state_ = state;
    // Without a clock no run starts, so the position stands still and the track does not end by
    // itself.
    if (state == PlayState::Playing && now_)
        runningSince_ = now_();
    else if (state == PlayState::NothingOpen)
        positionMs_ = 0;
    if (changed)
        tell(PlayerChange::PlayState);
}

double FakePlayer::playedMs() const {
    double ms = positionMs_;
    if (runningSince_ && now_)
        ms += now_() - *runningSince_;
    return lengthMs_ ? std::min(ms, *lengthMs_) : ms;
}

double FakePlayer::position() {
    playState();
    return playedMs() / 1000;
}

double FakePlayer::length() {
    return state_ == PlayState::NothingOpen || !lengthMs_ ? 0 : *lengthMs_ / 1000;
}

bool FakePlayer::seekable() {
    return state_ != PlayState::NothingOpen && seekable_;
}

void FakePlayer::seek(double seconds) {
    calls.push_back("seek:" + std::to_string(static_cast<long long>(seconds * 1000)));
    if (!seekable())
        throw toolkit::Failure("player: cannot seek here");
    double ms = std::max(0.0, seconds * 1000);
    if (lengthMs_)
        ms = std::min(ms, *lengthMs_);
    positionMs_ = ms;
    // The run restarts at the new position; otherwise the time played before the seek would be
    // added to it.
    if (runningSince_)
        runningSince_ = now_();
    tell(PlayerChange::Seeked);
}

void FakePlayer::setVolume(int volume) {
    calls.push_back("volume:" + std::to_string(volume));
    const int was = volume_;
    // The log keeps the number asked for: 130 is recorded as such but sets 100, and tells nobody
    // if it was 100 already.
    volume_ = std::clamp(volume, 0, 100);
    if (volume_ != was)
        tell(PlayerChange::Volume);
}

void FakePlayer::setMuted(bool muted) {
    calls.push_back(std::string("mute:") + (muted ? "1" : "0"));
    const bool was = muted_;
    muted_ = muted;
    if (muted_ != was)
        tell(PlayerChange::Volume);
}

DisplaySize FakePlayer::displaySize() {
    return display_;
}

void FakePlayer::setDisplaySize(DisplaySize size) {
    calls.push_back("display:" + std::to_string(static_cast<int>(size)));
    display_ = size;
}

void FakePlayer::applyBar(bool wasShown) {
    const bool shown = barShown();
    // Of the two puts that hide the bar, the first changes nothing here because the other flag
    // still shows it; the second takes the height off.
    if (shown == wasShown)
        return;
    const double h = PlacedPlayer::height();
    takeSize(width(), shown ? h + barHeight_ : std::max(0.0, h - barHeight_));
}

void FakePlayer::setShowControls(bool show) {
    calls.push_back(std::string("controls:") + (show ? "1" : "0"));
    const bool was = barShown();
    showControls_ = show;
    applyBar(was);
}

void FakePlayer::setShowPositionControls(bool show) {
    calls.push_back(std::string("position:") + (show ? "1" : "0"));
    const bool was = barShown();
    showPosition_ = show;
    applyBar(was);
}

// The position is set before the state, so that a listener told of the state reads it.
void FakePlayer::play() {
    if (state_ == PlayState::Stopped) {
        // Play after a stop or an end starts the track again.
        positionMs_ = 0;
        enter(PlayState::Playing);
    } else if (state_ == PlayState::Paused) {
        enter(PlayState::Playing);
    }
}
void FakePlayer::pause() {
    if (state_ == PlayState::Playing)
        enter(PlayState::Paused);
}
void FakePlayer::stop() {
    if (isPlayingOrPaused(state_)) {
        // The run is closed before the position is zeroed, or enter() would add the elapsed time
        // back.
        runningSince_.reset();
        positionMs_ = 0;
        enter(PlayState::Stopped);
    }
}

} // namespace player
