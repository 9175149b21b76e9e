#pragma once

#include <QPointer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "player/media_player.h"

class QObject;
class QWidget;
struct mpv_handle;
struct mpv_event;

namespace player::mpv {

class PlayerWidget;
class SynthPool;

struct Options {
    // ao=null and vo=null with short audio buffers, so that tests and benchmarks run without a
    // sound device or a display and tracks still end on time.
    bool nullOutputs = false;
};

// The real player on libmpv: one mpv handle, the widget that shows it, and FluidSynth for MIDI.
// Everything runs on the thread that created it; mpv's own threads only raise flags and post.
class MpvPlayer final : public PlacedPlayer {
public:
    MpvPlayer(QWidget* parent, Options options);
    ~MpvPlayer() override;
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    void setFileName(const std::string& path) override;
    std::string fileName() const override { return fileName_; }
    int playState() override;
    int displaySize() override { return display_; }
    void setDisplaySize(int size) override;
    void setShowControls(bool show) override;
    void setShowPositionControls(bool show) override;
    void play() override;
    void pause() override;
    void stop() override;

    // The widget (nullptr once its parent has deleted it).
    PlayerWidget* widget() const;
    // The height of the control bar in twips.
    double barHeight() const;
    // The size the player takes for media without a picture, in twips, without the bar.
    static constexpr double audioWidth = 4800;
    static constexpr double audioPictureHeight = 1200;

protected:
    void placementChanged() override;

private:
    struct Midi;

    void open(const std::string& path, bool takeMediaSize);
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void applyBar(bool wasShown);
    void takeMediaSize();
    double position() const;
    double duration() const;

    mpv_handle* mpv_ = nullptr;
    std::unique_ptr<QObject> notifier_;
    std::atomic<bool> news_{false};
    QPointer<PlayerWidget> widget_;
    std::unique_ptr<SynthPool> synths_;
    std::unique_ptr<Midi> midi_;

    std::string fileName_;
    std::string openedPath_; // absolute path of the last open that succeeded, for play after stop
    int state_ = Closed;
    int display_ = FitToControl;
    bool showControls_ = true;
    bool showPosition_ = true;
    bool paused_ = false;
    int64_t entry_ = 0;   // playlist entry of the current open; 0 when none is current
    int64_t started_ = 0; // entry of the last START_FILE
    bool loaded_ = false;
    bool ended_ = false;
    bool heldAtEnd_ = false; // the last entry ran to its end and mpv holds it open there
};

// The real player widget, a child of 'parent' (the main window's client area). The widget is
// owned by the returned object; if the parent goes first, the player stops drawing but stays
// usable.
std::unique_ptr<player::PlacedPlayer> createPlayer(QWidget* parent, Options options = {});

} // namespace player::mpv
