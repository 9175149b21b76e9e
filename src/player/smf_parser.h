#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The Standard MIDI File format, read from bytes and nothing else: no synthesiser, no files, no
// engine, so every rule can be tried on bytes made in a test or by a fuzzer.

namespace player {

// One event of a track. A channel message carries its status even where the file left it out
// (running status). 'data' is a channel message's one or two data bytes, or a meta event's or
// system-exclusive message's payload without its length; it points into the bytes parsed and is
// valid while they are.
struct MidiEvent {
    uint64_t tick = 0;    // from the start of the track
    uint8_t status = 0;   // 0x80..0xef, 0xf0, 0xf7 or 0xff (meta)
    uint8_t metaType = 0; // for meta events only
    std::span<const unsigned char> data;
};

struct MidiTrack {
    std::vector<MidiEvent> events; // left empty when only the timing is asked for
    uint64_t endTick = 0;          // the tick of the track's last event
};

struct TempoChange {
    uint64_t tick = 0;
    uint32_t microsecondsPerQuarter = 0;

    bool operator==(const TempoChange&) const = default;
};

struct MidiFile {
    int format = 0;
    // Ticks a quarter note; with the top bit set, minus the SMPTE frame rate in the high byte and
    // ticks a frame in the low byte.
    int division = 0;
    std::vector<MidiTrack> tracks;
    // The set-tempo events of all tracks by tick, one a tick: where several set the tempo at the
    // same tick, the last in the file holds.
    std::vector<TempoChange> tempoMap;
    uint64_t lastTick = 0; // the end of the longest track
};

// What parseMidiFile keeps: every event, or only what the timing needs (the tempo map and each
// track's end), which is all the player reads and costs no memory per event.
enum class MidiDetail { Events, TimingOnly };

// The file in 'bytes'; nullopt unless it is well formed: a header chunk "MThd" of at least six
// bytes promising at least one track and a non-zero division, followed by that many "MTrk"
// chunks (any other chunk there is refused), each within the bytes; every delta time and length
// at most four bytes and within its track; a data byte first only where a channel message sets
// the running status (meta and system-exclusive events cancel it); no system common or real-time
// status bytes. Bytes after the last promised track are ignored.
std::optional<MidiFile> parseMidiFile(std::span<const unsigned char> bytes,
                                      MidiDetail detail = MidiDetail::Events);

// The longest file the reader takes as playable: a day. Beyond it a file is refused like a
// malformed one; no music lasts that long, and every figure derived from a length stays small.
inline constexpr int64_t midiLengthLimitSeconds = 24 * 60 * 60;

// A file's ticks laid out in time, exactly, from its tempo map (120 beats a minute until the first
// tempo change; changes at or after the last tick time nothing) or its SMPTE division (which
// needs no tempo). Time is counted in integer units of 1 / (1,000,000 x D) of a second, where D is
// the ticks a quarter note (a tick at a tempo of T microseconds a quarter lasts T units) or, with
// SMPTE timing, the ticks a second (a tick lasts 1,000,000 units). Within the limit every count
// stays below 2^52, so nothing here can overflow.
class MidiTimeline {
public:
    // The largest sample rate the conversions take.
    static constexpr int maxSampleRate = 1'000'000;

    // nullopt for an SMPTE division with no frame rate or no ticks a frame, a zero division, and
    // a file longer than midiLengthLimitSeconds.
    static std::optional<MidiTimeline> of(const MidiFile& file);

    uint64_t lastTick() const { return lastTick_; }
    // Up to the last tick.
    double seconds() const;
    // Sample frames at 'sampleRate' (1 to maxSampleRate) from the start to where 'tick' begins,
    // rounded down; a tick past the last counts as the last.
    int64_t frameOf(uint64_t tick, int sampleRate) const;
    // The last tick that begins at or before 'frame' (at most the last tick; 0 for a frame
    // before the start).
    uint64_t tickAt(int64_t frame, int sampleRate) const;

private:
    // The ticks from 'tick' on, each 'perTick' units long, the first of them 'start' units from
    // the beginning.
    struct Span {
        uint64_t tick;
        uint64_t start;
        uint64_t perTick;
    };

    MidiTimeline() = default;

    std::vector<Span> spans_; // by tick, never empty; 'start' never decreases
    uint64_t unitsPerSecond_ = 0;
    uint64_t lastTick_ = 0;
    uint64_t end_ = 0; // units up to the last tick
};

// Length in seconds up to the last event of the longest track (MidiTimeline::seconds); nullopt
// where the file has no timeline.
std::optional<double> midiDurationSeconds(const MidiFile& file);

// The same, for a file still in its bytes; nullopt when they are not a well-formed MIDI file.
std::optional<double> midiDurationSeconds(std::span<const unsigned char> bytes);

} // namespace player
