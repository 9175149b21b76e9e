// The engine's start: the libraries and the mpv handle with its options on a thread of their own,
// finished on the creating thread, and the picture mpv draws into.

#include <QObject>
#include <cstdio>
#include <string>
#include <utility>

#include "player/mpv/file_gate.h"
#include "player/mpv/midi_gate.h"
#include "player/mpv/mpv_options.h"
#include "player/mpv/mpv_player.h"
#include "player/mpv/output_volume.h"
#include "player/mpv/player_widget.h"
#include "player/mpv/render_probe.h"

namespace player::mpv {

void MpvPlayer::startEngine() {
    if (starting_.joinable() || engineChecked_)
        return;
    starting_ = std::thread([this] {
        loadEngine();
        // The creating thread finishes the start as soon as it gets here, so that no call
        // made later waits.
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { engineReady(); }, Qt::QueuedConnection);
    });
}

void MpvPlayer::loadEngine() {
    lib_ = openEngineLibraries(options_.libraries, engineError_);
    if (!lib_)
        return;
    const MpvApi& api = lib_->mpv;
    mpv_handle* mpv = api.mpv_create();
    if (!mpv) {
        engineError_ = "mpv gives no handle (out of memory, or numbers not written the C way)";
        return;
    }
    engineError_ = setEngineOptions(api, mpv, options_.nullOutputs);
    if (engineError_.empty()) {
        if (const int result = api.mpv_initialize(mpv); result < 0)
            engineError_ = mpvRefusal(api, result, "to start");
    }
    // The end of a track is read from eof-reached; the length and whether the track can seek are
    // told to the player's listeners (the length becomes known a moment after the open); the
    // audio output in use tells when the sound server has gone.
    for (const auto& [name, format] :
         {std::pair{"eof-reached", MPV_FORMAT_FLAG}, std::pair{"duration", MPV_FORMAT_DOUBLE},
          std::pair{"seekable", MPV_FORMAT_FLAG}, std::pair{"current-ao", MPV_FORMAT_STRING}}) {
        if (!engineError_.empty())
            break;
        if (const int result = api.mpv_observe_property(mpv, 0, name, format); result < 0)
            engineError_ = mpvRefusal(api, result, std::string("to report ") + name);
    }
    if (!engineError_.empty()) {
        api.mpv_terminate_destroy(mpv);
        return;
    }
    // mpv's log is not read; mpv keeps it to itself either way.
    mpvTook(api, api.mpv_request_log_messages(mpv, "no"), "to keep its log");
    midi_ = std::make_unique<MidiGate>(api, mpv, lib_->synth ? &*lib_->synth : nullptr);
    // Every other file is opened from what the put checked, at mpv's on_load hook; without the
    // hook or the stream, mpv opens files by their names.
    files_ = std::make_unique<FileGate>(api, mpv);
    if (files_->registered() &&
        !mpvTook(api, api.mpv_hook_add(mpv, 0, "on_load", 0), "to open the checked files"))
        files_.reset();
    mpv_ = mpv;
    // The callback runs on mpv's threads: it only flags the news and asks the creating thread to
    // drain the events, once until they have been drained.
    api.mpv_set_wakeup_callback(
        mpv,
        [](void* p) {
            auto* self = static_cast<MpvPlayer*>(p);
            if (!self->news_.exchange(true))
                QMetaObject::invokeMethod(
                    self->notifier_.get(),
                    [self] {
                        self->drainEvents();
                        if (self->options_.onNews)
                            self->options_.onNews();
                    },
                    Qt::QueuedConnection);
        },
        this);
}

bool MpvPlayer::engineReady() {
    if (engineChecked_)
        return mpv_ != nullptr;
    if (!starting_.joinable())
        loadEngine();
    else
        starting_.join();
    engineChecked_ = true;
    if (options_.onReady)
        options_.onReady();
    if (!mpv_) {
        std::fprintf(stderr, "pelumo: the media engine cannot start: %s\n", engineError_.c_str());
        if (options_.onUnavailable)
            options_.onUnavailable(engineError_);
        return false;
    }
    if (widget_ && !options_.nullOutputs)
        attachPicture();
    outputVolume_ = std::make_unique<OutputVolume>(lib_->mpv, mpv_);
    if (volume_ >= 0)
        outputVolume_->setVolume(volume_);
    if (mute_ >= 0)
        outputVolume_->setMute(mute_ == 1);
    return true;
}

void MpvPlayer::attachPicture() {
    const auto override = renderOverrideFromEnvironment();
    const RenderProbe probe = probeRender(override);
    const RenderPath path = chooseRenderPath(probe, override);
    if (override)
        std::fprintf(stderr, "pelumo: video output %s (GL renderer \"%s\")\n",
                     path == RenderPath::OpenGL ? "opengl" : "software", probe.glRenderer.c_str());
    if (path == RenderPath::Software) {
        widget_->picture()->attach(lib_->mpv, mpv_);
        return;
    }
    // Before the first video loads, so that its decoder already uses the GPU.
    setHardwareDecoding(lib_->mpv, mpv_, true);
    widget_->useOpenGl();
    if (!widget_->picture()->attach(lib_->mpv, mpv_))
        attachSoftwarePicture();
}

void MpvPlayer::attachSoftwarePicture() {
    if (!widget_ || !mpv_)
        return;
    std::fprintf(stderr, "pelumo: mpv cannot render with OpenGL here; drawing in software\n");
    setHardwareDecoding(lib_->mpv, mpv_, false);
    widget_->useSoftware();
    widget_->picture()->attach(lib_->mpv, mpv_);
}

} // namespace player::mpv
