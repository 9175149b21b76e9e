#include "player/mpv/output_volume.h"

#include "player/mpv/engine_library.h"

namespace player::mpv {

bool outputVolumeMatchesEngine(std::string_view audioOutput) {
    return audioOutput == "pulse";
}

OutputVolume::OutputVolume(const MpvApi& api, mpv_handle* mpv) : api_(api), mpv_(mpv) {}

void OutputVolume::setVolume(double volume) {
    volume_ = volume;
    apply();
}

void OutputVolume::setMute(bool muted) {
    muted_ = muted ? 1 : 0;
    apply();
}

void OutputVolume::outputOpened() {
    char* name = api_.mpv_get_property_string(mpv_, "current-ao");
    onStream_ = name && outputVolumeMatchesEngine(name);
    api_.mpv_free(name);
    if (onStream_) {
        // mpv's own volume stays out of the way while the stream's does the work; where it does
        // not, the volume stays mpv's own.
        double full = 100;
        int unmuted = 0;
        onStream_ = mpvTook(api_, api_.mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &full),
                            "volume=100") &&
                    mpvTook(api_, api_.mpv_set_property(mpv_, "mute", MPV_FORMAT_FLAG, &unmuted),
                            "mute=no");
    }
    apply();
}

void OutputVolume::apply() {
    // A refusal (the stream went away, a server without volumes) sends both values back to
    // mpv's own.
    if (onStream_ && api_.mpv_set_property(mpv_, "ao-volume", MPV_FORMAT_DOUBLE, &volume_) >= 0 &&
        api_.mpv_set_property(mpv_, "ao-mute", MPV_FORMAT_FLAG, &muted_) >= 0)
        return;
    onStream_ = false;
    mpvTook(api_, api_.mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &volume_), "volume");
    mpvTook(api_, api_.mpv_set_property(mpv_, "mute", MPV_FORMAT_FLAG, &muted_), "mute");
}

} // namespace player::mpv
