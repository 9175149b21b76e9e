#include "player/mpv/midi_gate.h"

#include "player/mpv/engine_library.h"
#include "player/mpv/midi_stream.h"

namespace player::mpv {

namespace {

constexpr const char* midiProtocol = "pelumomidi";

int64_t midiRead(void* cookie, char* buf, uint64_t n) {
    return static_cast<MidiWavStream*>(cookie)->read(buf, n);
}
int64_t midiSeek(void* cookie, int64_t offset) {
    return static_cast<MidiWavStream*>(cookie)->seek(offset);
}
int64_t midiSize(void* cookie) {
    return static_cast<MidiWavStream*>(cookie)->size();
}
void midiClose(void* cookie) {
    delete static_cast<MidiWavStream*>(cookie);
}
// mpv gives a file up (a stop, the next put, the end of the handle) while a read may be under way
// on its demuxer thread; without this, the stop would wait for that read.
void midiCancel(void* cookie) {
    static_cast<MidiWavStream*>(cookie)->cancel();
}

} // namespace

MidiGate::MidiGate(const MpvApi& api, mpv_handle* mpv, const SynthApi* synth)
    : synths_(std::make_unique<SynthPool>(findSoundFont(), synth)) {
    // Without the callback every MIDI file fails to open, as without a sound font.
    mpvTook(api, api.mpv_stream_cb_add_ro(mpv, midiProtocol, this, &MidiGate::open),
            "the MIDI stream");
}

MidiGate::~MidiGate() = default;

void MidiGate::disarm() {
    armed_.disarm();
}

std::string MidiGate::route(const LocalMedia& media) {
    if (!media.midi)
        return media.path;
    std::string uri = std::string(midiProtocol) + "://" + media.path;
    armed_.arm(uri, media.file);
    return uri;
}

int MidiGate::open(void* self, char* uri, mpv_stream_cb_info* info) {
    auto* gate = static_cast<MidiGate*>(self);
    const auto file = gate->armed_.take(uri);
    if (!file)
        return MPV_ERROR_LOADING_FAILED;
    // On mpv's thread, inside mpv: nothing may be thrown through it (memory can run out on a
    // large file).
    std::unique_ptr<MidiWavStream> stream;
    try {
        stream = MidiWavStream::open(*file, *gate->synths_);
    } catch (const std::exception&) {
    }
    if (!stream)
        return MPV_ERROR_LOADING_FAILED;
    info->cookie = stream.release();
    info->read_fn = midiRead;
    info->seek_fn = midiSeek;
    info->size_fn = midiSize;
    info->close_fn = midiClose;
    info->cancel_fn = midiCancel;
    return 0;
}

} // namespace player::mpv
