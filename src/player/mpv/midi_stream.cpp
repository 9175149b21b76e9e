#include "player/mpv/midi_stream.h"

#include "player/mpv/engine_library.h"
#include "player/smf_parser.h"
#include "player/wav_header.h"
#include "toolkit/system/regular_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace player::mpv {

namespace {

// The stream ends this long after the last event, so that the release of the last notes is heard.
constexpr double tailSeconds = 0.3;
constexpr int64_t blockFrames = 4096;
// A read this far ahead of the synthesiser renders its way there; one further ahead, or behind,
// moves the file player to this much before the frame it wants and renders from there, so that
// the notes struck in the lead-in sound at the frame, as they would have after rendering the
// whole way. A few voices render at some hundreds of times real time: the lead-in costs ~10 ms.
constexpr int64_t leadInFrames = 2 * MidiWavStream::sampleRate;
// FluidSynth's file player counts ticks in an int.
constexpr uint64_t maxPlayerTick = 0x7fffffff;
// The largest MIDI file read: the largest files of many notes written for show are some tens of
// megabytes; a file that reads on and on (a link into /proc) ends here.
constexpr std::size_t maxMidiFileBytes = std::size_t{64} << 20;

void quietLog(int, const char*, void*) {}

void freeSynth(const SynthApi& fl, _fluid_synth_t* s) {
    fluid_settings_t* settings = fl.fluid_synth_get_settings(s);
    fl.delete_fluid_synth(s);
    fl.delete_fluid_settings(settings);
}

} // namespace

std::string findSoundFont(const std::filesystem::path& root) {
    for (const char* p :
         {"usr/share/sounds/sf2/default-GM.sf2", "usr/share/sounds/sf2/TimGM6mb.sf2",
          "usr/share/sounds/sf2/FluidR3_GM.sf2", "usr/share/soundfonts/default.sf2"}) {
        // A default whose alternative has gone is a dangling link: is_regular_file follows it and
        // says no, so the next name is tried.
        const std::filesystem::path path = root / p;
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            return path.string();
    }
    return {};
}

SynthPool::SynthPool(std::string soundFont, const SynthApi* api)
    : soundFont_(std::move(soundFont)), api_(api) {
    const std::lock_guard lock(mutex_);
    // The font is loaded when the first MIDI file opens, not before: it holds some 6 MB that a
    // program playing no MIDI would carry for nothing.
    failed_ = soundFont_.empty() || !api_;
}

SynthPool::~SynthPool() {
    if (loader_.joinable())
        loader_.join();
    for (_fluid_synth_t* s : idle_)
        freeSynth(*api_, s);
}

void SynthPool::startLoading() {
    if (loading_ || failed_)
        return;
    // The previous loader has finished: loading_ was cleared as its last step under the lock.
    if (loader_.joinable())
        loader_.join();
    loading_ = true;
    loader_ = std::thread([this] {
        _fluid_synth_t* s = load();
        const std::lock_guard lock(mutex_);
        if (s)
            idle_.push_back(s);
        else
            failed_ = true;
        loading_ = false;
        loaded_.notify_all();
    });
}

_fluid_synth_t* SynthPool::load() const {
    const SynthApi& fl = *api_;
    // FluidSynth prints its warnings to the terminal by default; the program reports nothing there.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fl.fluid_set_log_function(level, quietLog, nullptr);
    fluid_settings_t* settings = fl.new_fluid_settings();
    if (!settings)
        return nullptr;
    fl.fluid_settings_setnum(settings, "synth.sample-rate", MidiWavStream::sampleRate);
    // The file player advances with the rendered samples, not the wall clock: the stream is
    // rendered as fast as mpv reads it.
    fl.fluid_settings_setstr(settings, "player.timing-source", "sample");
    fl.fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_synth_t* synth = fl.new_fluid_synth(settings);
    if (!synth || fl.fluid_synth_sfload(synth, soundFont_.c_str(), 1) == FLUID_FAILED) {
        if (synth)
            fl.delete_fluid_synth(synth);
        fl.delete_fluid_settings(settings);
        return nullptr;
    }
    return synth;
}

_fluid_synth_t* SynthPool::take() {
    std::unique_lock lock(mutex_);
    _fluid_synth_t* s = nullptr;
    for (;;) {
        loaded_.wait(lock, [this] { return !idle_.empty() || !loading_; });
        if (!idle_.empty()) {
            s = idle_.back();
            idle_.pop_back();
            break;
        }
        if (failed_)
            return nullptr;
        startLoading();
    }
    if (idle_.empty())
        startLoading();
    return s;
}

void SynthPool::giveBack(_fluid_synth_t* synth) {
    api_->fluid_synth_system_reset(synth);
    std::unique_lock lock(mutex_);
    if (idle_.size() >= 2) {
        lock.unlock();
        freeSynth(*api_, synth);
        return;
    }
    idle_.push_back(synth);
}

std::unique_ptr<MidiWavStream> MidiWavStream::open(const toolkit::system::RegularFile& file,
                                                   SynthPool& pool) {
    std::string bytes;
    if (file.readAll(bytes, maxMidiFileBytes) != toolkit::system::RegularFile::Whole::Read)
        return nullptr;
    std::vector<unsigned char> midi(bytes.begin(), bytes.end());
    const auto parsed = parseMidiFile(midi, MidiDetail::TimingOnly);
    if (!parsed)
        return nullptr;
    auto timeline = MidiTimeline::of(*parsed);
    if (!timeline || timeline->lastTick() > maxPlayerTick)
        return nullptr;
    _fluid_synth_t* synth = pool.take();
    if (!synth)
        return nullptr;
    const int64_t frames = timeline->frameOf(timeline->lastTick(), sampleRate) +
                           static_cast<int64_t>(tailSeconds * sampleRate);
    std::unique_ptr<MidiWavStream> s(
        new MidiWavStream(pool, synth, std::move(midi), std::move(*timeline), frames));
    if (!s->restart(0))
        return nullptr;
    return s;
}

MidiWavStream::MidiWavStream(SynthPool& pool, _fluid_synth_t* synth,
                             std::vector<unsigned char> midi, MidiTimeline timeline, int64_t frames)
    : pool_(pool), synth_(synth), midi_(std::move(midi)), timeline_(std::move(timeline)),
      header_(pcmWavHeader(static_cast<uint64_t>(frames), sampleRate)), totalFrames_(frames) {}

MidiWavStream::~MidiWavStream() {
    if (player_)
        pool_.api().delete_fluid_player(static_cast<fluid_player_t*>(player_));
    pool_.giveBack(synth_);
}

bool MidiWavStream::restart(uint64_t tick) {
    const SynthApi& fl = pool_.api();
    if (player_)
        fl.delete_fluid_player(static_cast<fluid_player_t*>(player_));
    fl.fluid_synth_system_reset(synth_);
    fluid_player_t* player = fl.new_fluid_player(synth_);
    player_ = player;
    block_.clear();
    // A player that has not started takes any tick; it loads the file at its first rendered
    // block and then skips to the tick, sending on the way every event but the notes, so that
    // programs, controllers and tempo are as they would be there.
    return player && fl.fluid_player_add_mem(player, midi_.data(), midi_.size()) == FLUID_OK &&
           (tick == 0 || fl.fluid_player_seek(player, static_cast<int>(tick)) == FLUID_OK) &&
           fl.fluid_player_play(player) == FLUID_OK;
}

bool MidiWavStream::renderUpTo(int64_t frame) {
    if (frame < synthFrame_ || frame - synthFrame_ > leadInFrames) {
        const uint64_t tick =
            timeline_.tickAt(std::max<int64_t>(0, frame - leadInFrames), sampleRate);
        if (!restart(tick))
            return false;
        synthFrame_ = timeline_.frameOf(tick, sampleRate);
    }
    while (synthFrame_ < frame) {
        if (cancelled_.load())
            return false;
        const int64_t n = std::min(blockFrames, frame - synthFrame_);
        scratch_.resize(static_cast<size_t>(n * 2));
        renderFrames(n, scratch_.data());
    }
    return true;
}

void MidiWavStream::renderFrames(int64_t frames, int16_t* out) {
    // Rendered as floats and converted here: FluidSynth's own 16-bit output adds dither whose
    // state runs on, so a range rendered again after a seek would not come out the same.
    mix_.resize(static_cast<size_t>(frames * 2));
    pool_.api().fluid_synth_write_float(synth_, static_cast<int>(frames), mix_.data(), 0, 2,
                                        mix_.data(), 1, 2);
    for (size_t i = 0; i < mix_.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix_[i], -1.0f, 1.0f) * 32767.0f));
    synthFrame_ += frames;
}

int64_t MidiWavStream::read(char* buf, uint64_t nbytes) {
    const int64_t total = size();
    int64_t done = 0;
    // Short reads: mpv asks for large buffers, and rendering what it asks for at once would slow
    // the open down; a block at a time is as much as it needs to see the format.
    const auto want = static_cast<int64_t>(std::min<uint64_t>(nbytes, blockFrames * 4));
    while (done < want && position_ < total) {
        if (cancelled_.load())
            return -1;
        const auto headerSize = static_cast<int64_t>(header_.size());
        if (position_ < headerSize) {
            const int64_t n = std::min(want - done, headerSize - position_);
            std::memcpy(buf + done, header_.data() + position_, static_cast<size_t>(n));
            done += n;
            position_ += n;
            continue;
        }
        const int64_t frame = (position_ - headerSize) / 4;
        const auto held = static_cast<int64_t>(block_.size() / 2);
        if (frame < blockFrame_ || frame >= blockFrame_ + held) {
            if (!renderUpTo(frame))
                return -1;
            const int64_t n = std::min(blockFrames, totalFrames_ - frame);
            block_.resize(static_cast<size_t>(n * 2));
            blockFrame_ = frame;
            renderFrames(n, block_.data());
            continue;
        }
        const int64_t offset = position_ - headerSize - blockFrame_ * 4;
        const int64_t n = std::min(want - done, held * 4 - offset);
        std::memcpy(buf + done, reinterpret_cast<const char*>(block_.data()) + offset,
                    static_cast<size_t>(n));
        done += n;
        position_ += n;
    }
    return done;
}

int64_t MidiWavStream::seek(int64_t offset) {
    if (cancelled_.load() || offset < 0 || offset > size())
        return -1;
    position_ = offset;
    return offset;
}

} // namespace player::mpv
