#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/media_player.h"

namespace player {

// A scriptable player for the behaviour tests. Each path can be scripted: whether it opens, the
// natural size it takes (picture plus bar, in twips), the height of its bar, how many
// milliseconds of the test clock it plays before it ends, and whether it can seek. Its position
// runs with the test clock while it plays and stands still while it is paused. Unscripted paths
// open with the default script. Every call is recorded, so tests can assert the order of
// operations.
class FakePlayer : public PlacedPlayer {
public:
    struct Script {
        bool opens = true;
        double width = 4800; // natural size with the bar shown
        double height = 3600;
        double barHeight = 690;
        std::optional<double> durationMs; // its length: ends by itself once it has played this long
        bool seekable = true;
    };

    explicit FakePlayer(std::function<double()> clock = {}) : now_(std::move(clock)) {}

    void script(const std::string& path, Script s) { scripts_[path] = s; }
    Script defaultScript;

    // What tests do to the player from outside: the track runs to its end, the user presses
    // stop or pause on the player's own bar, the player's own menu picks a display size. It
    // fails only where the real player does: a negative size, and a seek with nothing seekable
    // open.
    void finish();
    void setState(PlayState s) { enter(s); }

    // MediaPlayer
    void open(const std::string& path) override;
    std::string fileName() const override { return fileName_; }
    std::string openedPath() const override;
    // What a relative path is resolved against.
    std::string currentFolder = "/home/user";
    PlayState playState() override;
    DisplaySize displaySize() override;
    void setDisplaySize(DisplaySize size) override;
    void setShowControls(bool show) override;
    void setShowPositionControls(bool show) override;
    double controlBarHeight() const override { return barShown() ? barHeight_ : 0; }
    void play() override;
    void pause() override;
    void stop() override;
    double position() override;
    double length() override;
    bool seekable() override;
    void seek(double seconds) override;
    int volume() override { return volume_; }
    void setVolume(int volume) override;
    bool muted() override { return muted_; }
    void setMuted(bool muted) override;

    bool barShown() const { return showControls_ || showPosition_; }
    int opens() const { return opens_; }
    // "put:<path>", "display:<n>", "controls:<0|1>", "position:<0|1>", "move", "seek:<ms>",
    // "volume:<n>", "mute:<0|1>", ...
    std::vector<std::string> calls;

protected:
    void placementChanged() override { calls.push_back("place"); }

private:
    void applyBar(bool wasShown);
    // The one place the state changes, so that the position runs only while the track plays.
    void enter(PlayState state);
    double playedMs() const;

    std::function<double()> now_;
    std::map<std::string, Script> scripts_;
    std::string fileName_;
    PlayState state_ = PlayState::NothingOpen;
    DisplaySize display_ = DisplaySize::Fitted;
    bool showControls_ = true;
    bool showPosition_ = true;
    double barHeight_ = 690;
    std::optional<double> lengthMs_;
    bool seekable_ = false;
    double positionMs_ = 0;              // where the track stood when it last stopped running
    std::optional<double> runningSince_; // the test clock's time since when it runs on
    int volume_ = 100;
    bool muted_ = false;
    int opens_ = 0;
};

} // namespace player
