#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/smf_parser.h"
#include "toolkit/system/regular_file.h"

struct _fluid_synth_t;

namespace player::mpv {

struct SynthApi;

// The General MIDI sound font to load; empty when there is none. The system's chosen default comes
// first (Debian's default-GM.sf2, which every General MIDI font package offers and the
// administrator may point elsewhere), then the known fonts by name. Every path is looked up under
// 'root', which tests replace with a folder of their own.
std::string findSoundFont(const std::filesystem::path& root = "/");

// Synthesisers with the sound font loaded. Loading the font takes tens of milliseconds and holds
// some 6 MB, so the first synthesiser loads when the first MIDI file opens, and a spare, on a
// thread of its own, whenever one is taken: mpv opens the next MIDI file before it closes the one
// it replaces.
class SynthPool {
public:
    // Without FluidSynth ('api' null) or a sound font, every take() fails.
    SynthPool(std::string soundFont, const SynthApi* api);
    ~SynthPool();
    SynthPool(const SynthPool&) = delete;
    SynthPool& operator=(const SynthPool&) = delete;

    // A synthesiser (waits for the one being loaded); nullptr when the font cannot be loaded.
    _fluid_synth_t* take();
    void giveBack(_fluid_synth_t* synth);

    const SynthApi& api() const { return *api_; }

private:
    _fluid_synth_t* load() const;
    void startLoading(); // with mutex_ held

    std::string soundFont_;
    const SynthApi* api_;
    std::mutex mutex_;
    std::condition_variable loaded_;
    std::thread loader_;
    bool loading_ = false;
    bool failed_ = false;
    std::vector<_fluid_synth_t*> idle_;
};

// A MIDI file rendered on demand as a 16-bit stereo WAV stream: what mpv reads through the stream
// callbacks. Reads render only as far as they need, and a read far from where the synthesiser
// stands moves the synthesiser's file player there (FluidSynth's seek by tick) and renders only a
// short lead-in, so no read renders more than a few seconds of music wherever it lands.
class MidiWavStream {
public:
    static constexpr int sampleRate = 44100;

    // nullptr when the file is not MIDI, is longer than the reader takes, has more ticks than
    // FluidSynth's player counts, or no synthesiser can be had.
    static std::unique_ptr<MidiWavStream> open(const toolkit::system::RegularFile& file,
                                               SynthPool& pool);
    ~MidiWavStream();
    MidiWavStream(const MidiWavStream&) = delete;
    MidiWavStream& operator=(const MidiWavStream&) = delete;

    int64_t read(char* buf, uint64_t nbytes);
    int64_t seek(int64_t offset);
    int64_t size() const { return static_cast<int64_t>(header_.size()) + totalFrames_ * 4; }
    // From any thread, without blocking: the read under way stops at its next block, and every
    // read and seek from now on fails. mpv calls it when it gives up the file.
    void cancel() { cancelled_.store(true); }

private:
    MidiWavStream(SynthPool& pool, _fluid_synth_t* synth, std::vector<unsigned char> midi,
                  MidiTimeline timeline, int64_t frames);
    // A new file player on the synthesiser, placed at 'tick'.
    bool restart(uint64_t tick);
    // Brings the synthesiser to 'frame', moving its file player when that renders less.
    bool renderUpTo(int64_t frame);
    void renderFrames(int64_t frames, int16_t* out);

    SynthPool& pool_;
    _fluid_synth_t* synth_;
    void* player_ = nullptr;
    std::vector<unsigned char> midi_;
    MidiTimeline timeline_;
    std::vector<char> header_;
    int64_t totalFrames_;
    std::atomic<bool> cancelled_{false};
    int64_t position_ = 0;   // byte offset in the WAV stream
    int64_t synthFrame_ = 0; // the frame the synthesiser renders next
    int64_t blockFrame_ = 0; // first frame held in block_
    std::vector<int16_t> block_;
    std::vector<int16_t> scratch_;
    std::vector<float> mix_;
};

} // namespace player::mpv
