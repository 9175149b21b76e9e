#include "player/mpv/midi_gate.h"

#include "player/mpv/engine_library.h"
#include "player/mpv/media_path.h"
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
    const std::lock_guard lock(mutex_);
    armedUri_.clear();
}

std::string MidiGate::route(const LocalMedia& media) {
    if (!media.midi)
        return media.path;
    std::string uri = std::string(midiProtocol) + "://" + media.path;
    const std::lock_guard lock(mutex_);
    armedUri_ = uri;
    return uri;
}

int MidiGate::open(void* self, char* uri, mpv_stream_cb_info* info) {
    auto* gate = static_cast<MidiGate*>(self);
    std::string path;
    {
        const std::lock_guard lock(gate->mutex_);
        if (gate->armedUri_.empty() || gate->armedUri_ != uri)
            return MPV_ERROR_LOADING_FAILED;
        path = gate->armedUri_.substr(std::char_traits<char>::length(midiProtocol) + 3);
    }
    auto stream = MidiWavStream::open(path, *gate->synths_);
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
