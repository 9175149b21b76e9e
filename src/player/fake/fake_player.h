#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/media_player.h"

namespace player {

// A scriptable player for the behaviour tests. Each path can be scripted: whether it opens, the
// natural size it takes (picture plus bar, in twips), the height of its bar, and after how many
// milliseconds of the test clock it ends. Unscripted paths open with the default script. Every
// call is recorded, so tests can assert the order of operations.
class FakePlayer : public PlacedPlayer {
public:
    struct Script {
        bool opens = true;
        double width = 4800; // natural size with the bar shown
        double height = 3600;
        double barHeight = 690;
        std::optional<double> durationMs; // ends by itself this long after the open
    };

    explicit FakePlayer(std::function<double()> clock = {}) : now_(std::move(clock)) {}

    void script(const std::string& path, Script s) { scripts_[path] = s; }
    Script defaultScript;

    // What tests do to the player from outside: the track runs to its end, the user presses
    // stop or pause on the player's own bar, the player's own menu picks a display size.
    void finish() { state_ = PlayState::Stopped; }
    void setState(PlayState s) { state_ = s; }
    // Makes the next reads of one property fail, as a control that cannot answer does.
    bool failPlayState = false;
    bool failDisplaySize = false;
    bool failHeight = false;
    bool failFileName = false;

    // MediaPlayer
    void open(const std::string& path) override;
    std::string fileName() const override { return fileName_; }
    PlayState playState() override;
    DisplaySize displaySize() override;
    void setDisplaySize(DisplaySize size) override;
    void setShowControls(bool show) override;
    void setShowPositionControls(bool show) override;
    double height() const override;
    void play() override;
    void pause() override;
    void stop() override;

    bool barShown() const { return showControls_ || showPosition_; }
    int opens() const { return opens_; }
    // "put:<path>", "display:<n>", "controls:<0|1>", "position:<0|1>", "move", ...
    std::vector<std::string> calls;

protected:
    void placementChanged() override { calls.push_back("place"); }

private:
    void applyBar(bool wasShown);

    std::function<double()> now_;
    std::map<std::string, Script> scripts_;
    std::string fileName_;
    PlayState state_ = PlayState::NothingOpen;
    DisplaySize display_ = DisplaySize::Fitted;
    bool showControls_ = true;
    bool showPosition_ = true;
    double barHeight_ = 690;
    std::optional<double> endsAt_;
    int opens_ = 0;
};

} // namespace player
