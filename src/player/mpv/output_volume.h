#pragma once

#include <string_view>

struct mpv_handle;

namespace player::mpv {

struct MpvApi;

// Whether an audio output's own stream volume sounds as mpv's volume does, so that the one can
// stand in for the other. PulseAudio's stream volume, as mpv sets it, follows the same cubic
// curve as mpv's (50 is an eighth of the amplitude with either); PipeWire's native stream volume
// is linear, and the other outputs have none of their own.
bool outputVolumeMatchesEngine(std::string_view audioOutput);

// Where the volume and the mute are applied.
//
// mpv's own volume works on the samples before the output's buffer, so a change is heard one
// buffer later. The player asks PulseAudio for a longer buffer than mpv's default (it wakes up
// less often for it and costs less CPU while music plays), which would make every volume change
// lag by that much; the stream's own volume acts on what the server mixes next instead, within a
// few milliseconds. So while the output is PulseAudio the volume and the mute go to the stream,
// with mpv's own held at full and unmuted; on any other output they go to mpv as before.
class OutputVolume {
public:
    OutputVolume(const MpvApi& api, mpv_handle* mpv);

    // 0 to 100, as the control bar shows it.
    void setVolume(double volume);
    void setMute(bool muted);
    double volume() const { return volume_; }

    // After mpv has (re)opened its audio output: a new stream starts with whatever volume the
    // server gives it, so both values are set again where they now belong.
    void outputOpened();

private:
    void apply();

    const MpvApi& api_;
    mpv_handle* mpv_;
    double volume_ = 100;
    int muted_ = 0;
    bool onStream_ = false;
};

} // namespace player::mpv
