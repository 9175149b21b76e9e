// Any bytes read as a Standard MIDI File. Whatever the parser accepts must hold together: every
// event's data lies within the input, ticks never run backwards, each track ends at its last
// event, the tempo map is in tick order, and asking for the timing only gives the same timing.
// The events written out again in the plainest form (every status given, shortest quantities)
// must read back as the same file with the same length, so nothing is read differently from how
// it is written. The length then goes the way the player takes it: the timeline refuses more than
// a day and agrees with the length in seconds, ticks and frames map onto each other in order at
// any sample rate, and the WAV header of the stream holds its sizes whole.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "player/smf_parser.h"
#include "player/wav_header.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Aborts so that the fuzzer records the input as a crash. Unlike assert, it still works in a build
// with NDEBUG.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Writes the lowest bytes of v, highest first: the value 6 in four bytes is 00 00 00 06. Anything
// above the given width is dropped.
void putBe(Bytes& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Variable-length quantity: seven bits to a byte, with the top bit set on all but the last. 200 is
// 1 * 128 + 72, so it is written as 81 48 in hex. Ten groups hold 70 bits, enough for any 64-bit
// value.
void putQuantity(Bytes& out, uint64_t v) {
    unsigned char groups[10];
    int n = 0;
    // The loop runs at least once, so zero still gives its single byte.
    do {
        groups[n++] = static_cast<unsigned char>(v & 0x7f);
        v >>= 7;
    } while (v);
    // The groups were gathered lowest first and go out from the highest.
    while (n > 1)
        out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// Call it only after checkStructure has passed: the deltas are unsigned, and a tick that ran
// backwards would wrap to a huge one.
Bytes writeOut(const player::MidiFile& file) {
    Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    putBe(out, static_cast<uint64_t>(file.format), 2);
    putBe(out, file.tracks.size(), 2);
    putBe(out, static_cast<uint64_t>(file.division), 2);
    for (const player::MidiTrack& track : file.tracks) {
        // Gathered separately because the track's length stands before its events.
        Bytes body;
        uint64_t tick = 0;
        for (const player::MidiEvent& e : track.events) {
            // The file stores the distance from the previous event, while the parsed event holds
            // the tick from the start of the track.
            putQuantity(body, e.tick - tick);
            tick = e.tick;
            // Written for every event, even where the input left out a repeated status.
            body.push_back(e.status);
            if (e.status == 0xff)
                body.push_back(e.metaType);
            // Sysex and meta events carry their length. For channel events the status alone fixes
            // it, so a length here would be read as data.
            if (e.status >= 0xf0)
                putQuantity(body, e.data.size());
            body.insert(body.end(), e.data.begin(), e.data.end());
        }
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        putBe(out, body.size(), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// Compares the bytes and not the pointers, since the two files' data lie in different buffers.
// memcmp is kept from empty data, whose pointer may be null.
bool sameEvents(const player::MidiTrack& a, const player::MidiTrack& b) {
    if (a.events.size() != b.events.size() || a.endTick != b.endTick)
        return false;
    for (size_t i = 0; i < a.events.size(); ++i) {
        const player::MidiEvent& x = a.events[i];
        const player::MidiEvent& y = b.events[i];
        if (x.tick != y.tick || x.status != y.status || x.metaType != y.metaType ||
            x.data.size() != y.data.size() ||
            (!x.data.empty() && std::memcmp(x.data.data(), y.data.data(), x.data.size()) != 0))
            return false;
    }
    return true;
}

// Event data points into the input instead of being copied, so the input must outlive the parsed
// file.
void checkStructure(const player::MidiFile& file, std::span<const unsigned char> input) {
    require(!file.tracks.empty(), "a track at least");
    require(file.division != 0, "a division");
    uint64_t longest = 0;
    for (const player::MidiTrack& track : file.tracks) {
        uint64_t tick = 0;
        for (const player::MidiEvent& e : track.events) {
            require(e.tick >= tick, "ticks in order");
            tick = e.tick;
            require(e.data.empty() ||
                        (e.data.data() >= input.data() &&
                         e.data.data() + e.data.size() <= input.data() + input.size()),
                    "data within the input");
            if (e.status < 0xf0) {
                require(e.status >= 0x80, "a channel status");
                const int kind = e.status & 0xf0;
                // Program change (c0) and channel pressure (d0) have one data byte and the other
                // channel messages two; a note on, 90, has key and velocity.
                require(e.data.size() == (kind == 0xc0 || kind == 0xd0 ? 1u : 2u),
                        "channel data bytes");
            } else {
                require(e.status == 0xf0 || e.status == 0xf7 || e.status == 0xff,
                        "sysex or meta status");
                require(e.status == 0xff || e.metaType == 0, "a meta type only on meta events");
            }
        }
        // For a track without events this asks for an end at tick 0.
        require(track.endTick == tick, "a track ends at its last event");
        longest = std::max(longest, track.endTick);
    }
    require(file.lastTick == longest, "the end of the longest track");
    // Strictly rising, so two tempo changes on the same tick must have been merged into one entry.
    // Starting at 1 lets an empty map pass.
    for (size_t i = 1; i < file.tempoMap.size(); ++i)
        require(file.tempoMap[i - 1].tick < file.tempoMap[i].tick, "one tempo a tick, in order");
}

uint64_t le(const std::vector<char>& h, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(h[at + size_t(i)]);
    return v;
}

// Ticks and frames map onto each other: frames never run backwards as ticks go on, and the tick
// at a frame is the last one that begins at or before it.
void checkTimeline(const player::MidiTimeline& t, const player::MidiFile& file, int rate,
                   std::span<const unsigned char> input) {
    const int64_t end = t.frameOf(t.lastTick(), rate);
    require(end >= 0 && end <= player::midiLengthLimitSeconds * int64_t(rate), "frames in a day");
    const double exact = t.seconds() * rate;
    require(double(end) <= exact + 1e-6 * exact + 1 && double(end) >= exact - 1e-6 * exact - 1,
            "frames agree with the seconds");
    std::vector<uint64_t> ticks = {0, t.lastTick() / 3, t.lastTick() / 2, t.lastTick(),
                                   t.lastTick() + 1};
    for (const player::TempoChange& change : file.tempoMap)
        ticks.insert(ticks.end(), {change.tick - (change.tick > 0), change.tick, change.tick + 1});
    std::vector<int64_t> frames = {-1, 0, 1, end / 3, end / 2, end - 1, end, end + 1};
    // Places the input picks, so that the fuzzer steers them too.
    for (size_t i = 0; i + 8 <= input.size() && i < 64; i += 8) {
        uint64_t v = 0;
        std::memcpy(&v, input.data() + i, 8);
        ticks.push_back(t.lastTick() ? v % (t.lastTick() + 2) : v % 2);
        frames.push_back(static_cast<int64_t>(v % uint64_t(end + 2)));
    }
    std::sort(ticks.begin(), ticks.end());
    int64_t before = 0;
    for (uint64_t tick : ticks) {
        const int64_t f = t.frameOf(tick, rate);
        require(f >= before && f <= end, "frames in tick order");
        before = f;
    }
    for (int64_t f : frames) {
        const uint64_t tick = t.tickAt(f, rate);
        require(tick <= t.lastTick(), "the tick at a frame is in the file");
        if (f < 0) {
            require(tick == 0, "the first tick before the start");
            continue;
        }
        require(t.frameOf(tick, rate) <= f, "the tick at a frame begins at or before it");
        require(tick == t.lastTick() || t.frameOf(tick + 1, rate) > f,
                "the tick at a frame is the last that begins there");
    }
}

void checkStreamHeader(uint64_t frames) {
    const std::vector<char> h = player::pcmWavHeader(frames, 44100);
    const uint64_t data = frames * player::wavBytesPerFrame;
    if (h.size() == 44) {
        require(le(h, 4, 4) == 36 + data && le(h, 40, 4) == data, "RIFF sizes whole");
    } else {
        require(h.size() == 80 && le(h, 20, 8) == 72 + data && le(h, 28, 8) == data &&
                    le(h, 36, 8) == frames,
                "RF64 sizes whole");
        require(36 + data >= 0xffffffffu, "RF64 only where RIFF's sizes would not do");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> input(data, size);
    const std::optional<player::MidiFile> full = player::parseMidiFile(input);
    const std::optional<player::MidiFile> timing =
        player::parseMidiFile(input, player::MidiDetail::TimingOnly);
    require(full.has_value() == timing.has_value(), "both details accept alike");
    const std::optional<double> seconds = player::midiDurationSeconds(input);
    if (!full) {
        require(!seconds, "no length without a file");
        return 0;
    }
    checkStructure(*full, input);
    require(timing->tracks.size() == full->tracks.size(), "timing: the same tracks");
    for (size_t i = 0; i < full->tracks.size(); ++i) {
        require(timing->tracks[i].events.empty(), "timing: no events kept");
        require(timing->tracks[i].endTick == full->tracks[i].endTick, "timing: the same ends");
    }
    require(timing->tempoMap == full->tempoMap && timing->lastTick == full->lastTick,
            "timing: the same tempo map and end");
    if (seconds)
        require(std::isfinite(*seconds) && *seconds >= 0 &&
                    *seconds <= double(player::midiLengthLimitSeconds),
                "a length that is a length, at most a day");
    const std::optional<player::MidiTimeline> timeline = player::MidiTimeline::of(*timing);
    require(timeline.has_value() == seconds.has_value(), "a timeline where there is a length");
    if (timeline) {
        require(timeline->seconds() == *seconds && timeline->lastTick() == timing->lastTick,
                "the timeline's length");
        for (int rate : {1, 8000, 44100, player::MidiTimeline::maxSampleRate})
            checkTimeline(*timeline, *timing, rate, input);
        // The stream as the player makes it: the frames to the end and a tail.
        checkStreamHeader(uint64_t(timeline->frameOf(timeline->lastTick(), 44100)) + 13230);
    }

    const Bytes again = writeOut(*full);
    const std::optional<player::MidiFile> reread = player::parseMidiFile(again);
    require(reread.has_value(), "what was read reads again once written out");
    require(reread->format == full->format && reread->division == full->division &&
                reread->tracks.size() == full->tracks.size(),
            "the same header");
    for (size_t i = 0; i < full->tracks.size(); ++i)
        require(sameEvents(full->tracks[i], reread->tracks[i]), "the same events");
    require(reread->tempoMap == full->tempoMap && reread->lastTick == full->lastTick,
            "the same tempo map");
    const std::optional<double> secondsAgain = player::midiDurationSeconds(*reread);
    require(secondsAgain.has_value() == seconds.has_value() &&
                (!seconds || *secondsAgain == *seconds),
            "the same length");
    return 0;
}
