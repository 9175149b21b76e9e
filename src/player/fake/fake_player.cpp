#include "player/fake/fake_player.h"
#include <algorithm>

#include "toolkit/failure.h"

namespace player {

void FakePlayer::open(const std::string& path) {
    calls.push_back("put:" + path);
    if (failFileName)
        throw toolkit::Failure("player: file name rejected");
    ++opens_;
    fileName_ = path;
    const auto it = scripts_.find(path);
    const Script s = it != scripts_.end() ? it->second : defaultScript;
    endsAt_.reset();
    if (!s.opens) {
        state_ = PlayState::NothingOpen;
        return;
    }
    state_ = PlayState::Playing;
    barHeight_ = s.barHeight;
    if (s.durationMs && now_)
        endsAt_ = now_() + *s.durationMs;
    takeSize(s.width, barShown() ? s.height : s.height - s.barHeight);
}

PlayState FakePlayer::playState() {
    if (failPlayState)
        throw toolkit::Failure("player: play state unavailable");
    if (endsAt_ && now_ && now_() >= *endsAt_ && (state_ == PlayState::Playing)) {
        state_ = PlayState::Stopped;
        endsAt_.reset();
    }
    return state_;
}

DisplaySize FakePlayer::displaySize() {
    if (failDisplaySize)
        throw toolkit::Failure("player: display size unavailable");
    return display_;
}

void FakePlayer::setDisplaySize(DisplaySize size) {
    calls.push_back("display:" + std::to_string(static_cast<int>(size)));
    display_ = size;
}

void FakePlayer::applyBar(bool wasShown) {
    const bool shown = barShown();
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

double FakePlayer::height() const {
    if (failHeight)
        throw toolkit::Failure("player: height unavailable");
    return PlacedPlayer::height();
}

void FakePlayer::play() {
    if (state_ == PlayState::Paused || state_ == PlayState::Stopped)
        state_ = PlayState::Playing;
}
void FakePlayer::pause() {
    if (state_ == PlayState::Playing)
        state_ = PlayState::Paused;
}
void FakePlayer::stop() {
    if (state_ == PlayState::Playing || state_ == PlayState::Paused)
        state_ = PlayState::Stopped;
}

} // namespace player
