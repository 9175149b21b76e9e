#pragma once

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/media_player.h"
#include "player/mpv/engine_library.h"
#include "player/mpv/player_hooks.h"

class QKeyEvent;
class QObject;
class QWidget;
struct mpv_handle;
struct mpv_event;

namespace player::mpv {

class FileGate;
class MidiGate;
class OutputVolume;
class PlayerWidget;

struct Options {
    // ao=null and vo=null with short audio buffers, so that tests and benchmarks run without a
    // sound device or a display and tracks still end on time.
    bool nullOutputs = false;
    LibraryNames libraries{};
    // Run once on the creating thread when the engine has started or failed to start: from then on
    // no call waits for it.
    std::function<void()> onReady{};
    // Run once, on the creating thread, when the engine cannot start: every put then reads 6.
    std::function<void(const std::string& reason)> onUnavailable{};
    // Run on the creating thread whenever mpv has news (an end, a load, an error).
    std::function<void()> onNews{};
    // Run when the user double-clicks the picture; without it, a double-click leaves full screen.
    std::function<void()> onPictureDoubleClick{};
    // Run for each key pressed in the full-screen window, before the widget with the focus sees
    // it; true when the key was used (see PlayerHooks::fullScreenKey).
    std::function<bool(const QKeyEvent&)> onFullScreenKey{};
};

// The real player on libmpv: one mpv handle, the widget that shows it, and FluidSynth for MIDI.
// The widget exists at once; the libraries are opened and the handle started on a thread of its
// own (see engine_library.h), and the first call that needs mpv waits for that. Everything else
// runs on the thread that created the player; mpv's own threads only raise flags and post.
class MpvPlayer final : public PlacedPlayer {
public:
    MpvPlayer(QWidget* parent, Options options);
    ~MpvPlayer() override;
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    void open(const std::string& path) override;
    std::string fileName() const override { return fileName_; }
    std::string openedPath() const override;
    PlayState playState() override;
    DisplaySize displaySize() override { return display_; }
    void setDisplaySize(DisplaySize size) override;
    void setShowControls(bool show) override;
    void setShowPositionControls(bool show) override;
    double controlBarHeight() const override;
    void play() override;
    void pause() override;
    void stop() override;
    // mpv's time-pos, duration and seekable of the current entry; 0 and false without one.
    double position() override;
    double length() override;
    bool seekable() override;
    void seek(double seconds) override;
    // mpv's volume; a put moves the control bar's volume, which sets mpv's.
    int volume() override;
    void setVolume(int volume) override;
    // The control bar's mute; a put shows on its button and mutes the output.
    bool muted() override { return mute_ == 1; }
    void setMuted(bool muted) override;

    // Starts the engine on a thread of its own, if it has not started yet. Without this call the
    // first operation that needs mpv starts it and waits.
    void startEngine();

    // The widget (nullptr once its parent has deleted it).
    PlayerWidget* widget() const;
    // How many entries mpv's own list holds (-1 without the engine): the current file, and while
    // a put after an end opens, the one held at its end before it.
    int64_t engineListLength();
    // An integer property of mpv's (a counter such as frame-drop-count); -1 where it has none.
    int64_t engineCount(const char* property);
    // A text property of mpv's (current-ao, the audio output in use); "" where it has none.
    std::string engineText(const char* property);
    // The subtitle tracks of the open file, as the menu offers them, and the one to show (0 for
    // none), at once also while paused. A video that opens shows the one chooseSubtitle() picks
    // for the user's languages.
    std::vector<SubtitleChoice> subtitleChoices();
    void showSubtitle(std::int64_t id);
    // The height of the control bar in twips.
    double barHeight() const;
    // The size the player takes for media without a picture, in twips, without the bar.
    static constexpr double audioWidth = 4800;
    static constexpr double audioPictureHeight = 1200;

protected:
    void placementChanged() override;

private:
    // The loader thread's work: the libraries, the handle with its options, the MIDI gate.
    void loadEngine();
    // Waits for the loader once and finishes on this thread; false when there is no engine.
    bool engineReady();
    // Chooses the picture (software or OpenGL, see render_probe.h) and gives it mpv's video.
    void attachPicture();
    void attachSoftwarePicture();
    void open(const std::string& path, bool takeMediaSize);
    // The file gate and the on_load hook open nothing more for the put.
    void disarmCheckedFile();
    void drainEvents();
    // mpv's stop command: what is open goes, and mpv idles. False, and said, when it refuses.
    bool stopEngine();
    // The one place the play state changes, so that the control bar follows it.
    void setState(PlayState state);
    // Tells the listeners of a change once control is back in the event loop.
    void announce(PlayerChange change);
    // Waits up to 'timeout' seconds for mpv's next event and handles it; returns its id, which
    // stays valid after the handling, unlike the event itself.
    mpv_event_id handleNextEvent(double timeout);
    void handleEvent(const mpv_event& event);
    void applyBar(bool wasShown);
    void takeMediaSize();
    // The subtitle files beside a video that opened, added to its tracks (not shown yet).
    void addSideSubtitles(const std::string& videoPath);
    // Shows the subtitle track the rules choose for what has just opened, or none.
    void showChosenSubtitle();
    // mpv's sid, the track shown (0 for none), and the subtitles visible. False, and said, when
    // mpv refuses.
    bool selectSubtitle(std::int64_t id);
    // Whether a current entry plays or is paused (not one held at its end).
    bool hasCurrentEntry();
    // mpv's own figures in seconds, negative where mpv has none.
    double timePos() const;
    double mediaDuration() const;
    void applyVolume(int volume);
    // mpv's audio output in use ("" while none is open), and its reopening while the null output
    // stands in for a sound server that went.
    void outputChanged(const std::string& output);
    void reconnectOutput();
    std::chrono::milliseconds reconnectDelay() const;
    void applyMute(bool muted);
    // The logical DPI of the screen the widget is on, for the twips conversions.
    int dpi() const;

    Options options_;
    std::unique_ptr<EngineLibraries> lib_;
    std::string engineError_;
    std::thread starting_;
    bool engineChecked_ = false;
    double volume_ = -1; // set on the bar before the engine was there; -1 for none
    int mute_ = -1;

    mpv_handle* mpv_ = nullptr;
    std::unique_ptr<QObject> notifier_;
    std::atomic<bool> news_{false};
    QPointer<PlayerWidget> widget_;
    std::unique_ptr<MidiGate> midi_;
    std::unique_ptr<FileGate> files_; // null where mpv opens files by their names
    std::string checkedUri_; // what the put's entry is opened by at its on_load; empty for none
    std::unique_ptr<OutputVolume> outputVolume_; // from the engine's start on

    std::string fileName_;
    std::string openedPath_; // absolute path of the last open that succeeded, for play after stop
    PlayState state_ = PlayState::NothingOpen;
    DisplaySize display_ = DisplaySize::Fitted;
    bool showControls_ = true;
    bool showPosition_ = true;
    bool paused_ = false;
    int64_t entry_ = 0;   // playlist entry of the current open; 0 when none is current
    int64_t started_ = 0; // entry of the last START_FILE
    bool loaded_ = false;
    bool ended_ = false;
    bool heldAtEnd_ = false; // the last entry ran to its end and mpv holds it open there
    bool handling_ = false;  // an event of mpv's is being handled

    std::string output_;           // mpv's current-ao
    bool soundOutputSeen_ = false; // an output other than the null one has played
    QTimer reconnect_;
    int reconnectTries_ = 0; // since the null output took over
};

// The real player widget, a child of 'parent' (the main window's client area). The widget is
// owned by the returned object; if the parent goes first, the player stops drawing but stays
// usable.
std::unique_ptr<player::PlacedPlayer> createPlayer(QWidget* parent, Options options = {});

} // namespace player::mpv
