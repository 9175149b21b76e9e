#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace player {

// Play states as the player reports them. Stopped is also the state at the end of a track. The
// numbers are the ones the player control reports; other values may come from a player's own
// menu.
enum class PlayState : int { Stopped = 0, Paused = 1, Playing = 2, NothingOpen = 6 };
// A track is open and not stopped: the state in which it can pause, seek and be watched.
inline bool isPlayingOrPaused(PlayState state) {
    return state == PlayState::Playing || state == PlayState::Paused;
}
// Display sizes. Other values may come from the player's own menu.
enum class DisplaySize : int { FullScreen = 3, Fitted = 4 };

// What has just changed in the player, for those who show it (the desktop's media controls).
enum class PlayerChange {
    PlayState, // playState() reads another value
    Track,     // an open has ended, with the file opened or not
    Length,    // length() is known, or another
    Seekable,  // seekable() reads another value
    Volume,    // volume() or muted() reads another value
    Seeked,    // the position jumped: a seek has landed
};

// The media player control `player`: exactly the operations the program uses. Placement is in
// twips within the main window's client area. Any operation that cannot be done throws
// toolkit::Failure.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Opens the file and starts playing it; returns when the open has succeeded (Playing) or
    // failed (NothingOpen). Right after it, width() and height() are the size the control
    // has taken for the new media (its picture plus its own control bar when that is shown).
    virtual void open(const std::string& path) = 0;
    virtual std::string fileName() const = 0;
    // The file open now as the player opened it: the absolute path, a relative one resolved
    // against the current folder. Empty while nothing is open (also after a failed open).
    virtual std::string openedPath() const = 0;

    // NothingOpen also after a failed open.
    virtual PlayState playState() = 0;

    // A put takes effect at once.
    virtual DisplaySize displaySize() = 0;
    virtual void setDisplaySize(DisplaySize size) = 0;

    // The control-bar pair, always put together: both false hide the player's own control bar,
    // both true show it. Right after the second put, height() is with or without the bar.
    virtual void setShowControls(bool show) = 0;
    virtual void setShowPositionControls(bool show) = 0;
    void setControlBarShown(bool shown) {
        setShowControls(shown);
        setShowPositionControls(shown);
    }
    // The part of height() that the control bar takes: 0 while it is hidden.
    virtual double controlBarHeight() const = 0;

    // Placement. A negative width or height fails.
    virtual double left() const = 0;
    virtual double top() const = 0;
    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual void setLeft(double v) = 0;
    virtual void setTop(double v) = 0;
    virtual void setWidth(double v) = 0;
    virtual void setHeight(double v) = 0;
    virtual void move(double left, double top) = 0;
    virtual void move(double left, double top, double width, double height) = 0;

    // What the player's own control bar does; for desktop integrations (media keys).
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    // Where the open track is and how long it runs, in seconds: both 0 with nothing open, the
    // length 0 while it is not known.
    virtual double position() = 0;
    virtual double length() = 0;
    // Whether seek() can move within what is open now.
    virtual bool seekable() = 0;
    // Moves to this many seconds from the start, kept within the track; fails when nothing
    // seekable is open.
    virtual void seek(double seconds) = 0;
    // The volume of the player's own control bar, 0 to 100; a put shows on the bar at once.
    virtual int volume() = 0;
    virtual void setVolume(int volume) = 0;
    // The mute of the player's own control bar, apart from the volume; a put shows at once.
    virtual bool muted() = 0;
    virtual void setMuted(bool muted) = 0;

    // Listeners are told of each change after it, on the thread the player runs on (a player may
    // tell them later, once control is back in the event loop); they read the player afresh. A
    // listener goes before the player does, or stops listening first.
    using Listener = std::function<void(PlayerChange)>;
    std::size_t listen(Listener listener) {
        listeners_.emplace(++lastListener_, std::move(listener));
        return lastListener_;
    }
    void stopListening(std::size_t id) { listeners_.erase(id); }

protected:
    void tell(PlayerChange change) {
        // A listener told may make any listener stop listening.
        std::vector<std::size_t> ids;
        ids.reserve(listeners_.size());
        for (const auto& entry : listeners_)
            ids.push_back(entry.first);
        for (const std::size_t id : ids)
            if (const auto it = listeners_.find(id); it != listeners_.end())
                it->second(change);
    }

private:
    std::map<std::size_t, Listener> listeners_;
    std::size_t lastListener_ = 0;
};

// Keeps the placement in twips; a player derives from it and reacts to placementChanged().
class PlacedPlayer : public MediaPlayer {
public:
    double left() const override { return left_; }
    double top() const override { return top_; }
    double width() const override { return width_; }
    double height() const override { return height_; }
    void setLeft(double v) override { place(v, top_, width_, height_); }
    void setTop(double v) override { place(left_, v, width_, height_); }
    void setWidth(double v) override { place(left_, top_, v, height_); }
    void setHeight(double v) override { place(left_, top_, width_, v); }
    void move(double l, double t) override { place(l, t, width_, height_); }
    void move(double l, double t, double w, double h) override { place(l, t, w, h); }

protected:
    void place(double l, double t, double w, double h);
    // Sets the size the player takes by itself (after an open, or the bar shown or hidden).
    void takeSize(double w, double h) { place(left_, top_, w, h); }
    virtual void placementChanged() {}

private:
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

} // namespace player
