#pragma once

#include <memory>
#include <string>

#include "player/mpv/media_path.h"

struct mpv_handle;
struct mpv_stream_cb_info;

namespace player::mpv {

struct MpvApi;
struct SynthApi;
class SynthPool;

// The MIDI gate: libmpv cannot play MIDI, so a file that starts with "MThd" is opened as
// "pelumomidi://<path>" through a stream callback that renders it with FluidSynth. The callback
// opens only the one path that the current put armed, so no other string can reach the
// synthesiser, and reads the file as the put's check opened it.
class MidiGate {
public:
    // Registers the stream callback with 'mpv' and finds the sound font; the font itself loads
    // when the first MIDI file opens. Without FluidSynth ('synth' null) or a sound font every
    // MIDI file fails to open, nothing else does.
    MidiGate(const MpvApi& api, mpv_handle* mpv, const SynthApi* synth);
    ~MidiGate();
    MidiGate(const MidiGate&) = delete;
    MidiGate& operator=(const MidiGate&) = delete;

    // Forgets the path armed by the put before: from now on the callback opens nothing.
    void disarm();
    // What mpv is to open for a local file: its path, or for a MIDI file the gate's URI of it,
    // armed.
    std::string route(const LocalMedia& media);

private:
    static int open(void* self, char* uri, mpv_stream_cb_info* info);

    std::unique_ptr<SynthPool> synths_;
    ArmedFile armed_;
};

} // namespace player::mpv
