#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

// Standard MIDI Files made in code, byte by byte, for the reader's and the engine's tests.

namespace player::testing {

using Bytes = std::vector<unsigned char>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes midiHeader(int format, int tracks, int division) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            static_cast<unsigned char>(format),
            static_cast<unsigned char>(tracks >> 8),
            static_cast<unsigned char>(tracks & 0xff),
            static_cast<unsigned char>(division >> 8),
            static_cast<unsigned char>(division & 0xff)};
}

inline Bytes midiTrack(const Bytes& events) {
    const auto n = static_cast<uint32_t>(events.size());
    return Bytes{'M',
                 'T',
                 'r',
                 'k',
                 static_cast<unsigned char>(n >> 24),
                 static_cast<unsigned char>(n >> 16),
                 static_cast<unsigned char>(n >> 8),
                 static_cast<unsigned char>(n)} +
           events;
}

// A variable-length quantity in its shortest form (at most four bytes for what a file holds).
inline Bytes quantity(uint32_t v) {
    Bytes groups;
    do {
        groups.insert(groups.begin(), static_cast<unsigned char>(v & 0x7f));
        v >>= 7;
    } while (v);
    for (size_t i = 0; i + 1 < groups.size(); ++i)
        groups[i] |= 0x80;
    return groups;
}

// A set-tempo event after 'delta' ticks: 'us' microseconds a quarter note.
inline Bytes setTempo(uint32_t delta, uint32_t us) {
    return quantity(delta) + Bytes{0xff,
                                   0x51,
                                   0x03,
                                   static_cast<unsigned char>(us >> 16),
                                   static_cast<unsigned char>(us >> 8),
                                   static_cast<unsigned char>(us)};
}

inline Bytes endOfTrack(uint32_t delta = 0) {
    return quantity(delta) + Bytes{0xff, 0x2f, 0x00};
}

// 'count' strokes of one key on channel 1, each 'every' ticks after the one before and held
// 'held' ticks (less than 'every'), the first at once.
inline Bytes notes(int count, uint32_t every, uint32_t held, unsigned char key = 60) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const Bytes stroke = quantity(i == 0 ? 0 : every - held) + Bytes{0x90, key, 100} +
                             quantity(held) + Bytes{0x80, key, 0};
        out.insert(out.end(), stroke.begin(), stroke.end());
    }
    return out;
}

// One note of 'ticks' ticks from the start, at 'division' and, where given, a tempo set at once.
inline Bytes oneNote(int division, uint32_t ticks, uint32_t tempo = 0) {
    return midiHeader(0, 1, division) +
           midiTrack((tempo ? setTempo(0, tempo) : Bytes{}) + Bytes{0x00, 0x90, 60, 100} +
                     quantity(ticks) + Bytes{0x80, 60, 0} + endOfTrack());
}

// The slowest tempo (0xffffff microseconds a quarter) at one tick a quarter makes a tick last
// 16.8 s, and the longest delta time (0x0fffffff ticks) some 143 years.
inline constexpr uint32_t slowestTempo = 0xffffff;
inline constexpr uint32_t longestDelta = 0x0fffffff;

// A file of 'count' empty text events, each after the longest delta time, at the slowest tempo.
inline Bytes manyLongDeltas(int count) {
    Bytes events = setTempo(0, slowestTempo);
    for (int i = 0; i < count; ++i) {
        const Bytes text = quantity(longestDelta) + Bytes{0xff, 0x01, 0x00};
        events.insert(events.end(), text.begin(), text.end());
    }
    return midiHeader(0, 1, 1) + midiTrack(events + endOfTrack());
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace player::testing
