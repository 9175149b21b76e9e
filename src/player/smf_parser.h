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

// Length in seconds from the tempo map up to the last event of the longest track (120 beats a
// minute until the first tempo change); nullopt for an SMPTE division with no frame rate or no
// ticks a frame.
std::optional<double> midiDurationSeconds(const MidiFile& file);

// The same, for a file still in its bytes; nullopt when they are not a well-formed MIDI file.
std::optional<double> midiDurationSeconds(std::span<const unsigned char> bytes);

} // namespace player
