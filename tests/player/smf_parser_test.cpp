/*
 * Checks how the bytes of a Standard MIDI File become events, a tempo map, a duration in seconds
 * and a timeline of audio frames. The tests build most files in memory from midiHeader, midiTrack
 * and event helpers, joined with +, and hand them to parseMidiFile or to midiDurationSeconds,
 * which takes raw bytes or a parsed file. Parsed events are copied into Seen values for
 * comparison; the timeline tests go through timelineOf. Refused input gives an empty optional, and
 * several tables mark it with a value that no accepted case uses: an empty status list, SIZE_MAX
 * or negative seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "player/midi_bytes.h"
#include "player/smf_parser.h"

namespace player {
namespace {

using namespace player::testing;

const Bytes tempo60 = setTempo(0, 1000000); // a beat a second
// A note lasting 480 ticks (0x83 0x60), then its release.
const Bytes note = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};

// An event as a test states it: its data as bytes of its own.
struct Seen {
    // Ticks from the start of the track, not the delta stored in the file: deltas of 0, 16 and 32
    // are stated as 0, 16 and 48.
    uint64_t tick;
    // The status in force for the event, so one that left its status byte out under running status
    // still states it here.
    int status;
    // The type byte after 0xff in a meta event, such as 0x2f for the end of a track; 0 for channel
    // and system exclusive events.
    int metaType;
    Bytes data;
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
// The stream stays in hex from the status on, which covers the meta type and the data, until
// std::dec sets it back for whatever is printed next. The cast to int matters: an unsigned char
// would be printed as a character.
void PrintTo(const Seen& e, std::ostream* os) {
    *os << "{tick " << e.tick << ", status " << std::hex << e.status << ", meta " << e.metaType
        << ", data";
    for (unsigned char c : e.data)
        *os << ' ' << int(c);
    *os << std::dec << "}";
}

// An event's data points into the bytes that were parsed, so it is copied here. That lets whole
// lists be compared by content with ==, and the result no longer depends on those bytes.
std::vector<Seen> seen(const MidiTrack& t) {
    std::vector<Seen> out;
    for (const MidiEvent& e : t.events)
        out.push_back({e.tick, e.status, e.metaType, Bytes(e.data.begin(), e.data.end())});
    return out;
}

// Durations run from tick 0 to the last event of the longest track, each stretch timed by the
// tempo in force. Without a set-tempo event a beat lasts 0.5 s.
TEST(MidiDuration, FollowsTheTempoMapToTheLastEvent) {
    struct Case {
        const char* name;
        Bytes bytes;
        double seconds;
    };
    // With 480 ticks a beat, one note is one beat. The change after a beat gives 0.5 s at the
    // default tempo plus 1.0 s at the new one, 1.5 s. The tempo set in the first of two tracks
    // times the second as well: 960 ticks are 2.0 s. In SMPTE timing the division 0xe728 is read
    // as two bytes, -25 and 40, so 25 * 40 = 1000 ticks a second and 480 ticks last 0.48 s.
    const Case cases[] = {
        {"default tempo, one beat", midiHeader(0, 1, 480) + midiTrack(note + endOfTrack()), 0.5},
        {"tempo set before the notes",
         midiHeader(0, 1, 480) + midiTrack(tempo60 + note + endOfTrack()), 1.0},
        {"tempo change after a beat",
         midiHeader(0, 1, 480) + midiTrack(note + Bytes{0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40} +
                                           note + endOfTrack()),
         1.5},
        {"tempo track and a longer note track",
         midiHeader(1, 2, 480) + midiTrack(tempo60 + endOfTrack()) +
             midiTrack(note + note + endOfTrack()),
         2.0},
        {"running status",
         midiHeader(0, 1, 480) + midiTrack(Bytes{0x00, 0x90, 60, 100, 0x83, 0x60, 62, 100, 0x83,
                                                 0x60, 60, 0, 0x00, 62, 0} +
                                           endOfTrack()),
         1.0},
        {"sysex and program change",
         midiHeader(0, 1, 480) +
             midiTrack(Bytes{0x00, 0xf0, 0x03, 0x7e, 0x7f, 0xf7, 0x00, 0xc0, 0x05} + note +
                       endOfTrack()),
         0.5},
        {"SMPTE timing: 25 frames of 40 ticks",
         midiHeader(0, 1, 0xe728) + midiTrack(note + endOfTrack()), 0.48},
    };
    for (const Case& c : cases) {
        const auto d = midiDurationSeconds(c.bytes);
        // An assertion rather than an expectation, because the next line dereferences the
        // optional.
        ASSERT_TRUE(d.has_value()) << c.name;
        EXPECT_NEAR(*d, c.seconds, 1e-9) << c.name;
    }

    // A file that cannot be opened reads as no bytes, which are refused, so value_or(-1) turns a
    // missing tune.mid into a failed comparison and not into a dereferenced empty optional.
    std::ifstream in(std::string(PELUMO_TEST_DATA) + "/tune.mid", std::ios::binary);
    const Bytes tune((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NEAR(midiDurationSeconds(tune).value_or(-1), 1.0, 1e-9);
}

TEST(MidiDuration, RejectsWhatIsNotAWellFormedMidiFile) {
    // The chunk keeps the length it was built with, so after the cut it states three bytes more
    // than are left.
    Bytes truncated = midiHeader(0, 1, 480) + midiTrack(note + endOfTrack());
    truncated.resize(truncated.size() - 3);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The two cases on the division guard the arithmetic as well: 0 ticks a beat, or 0 ticks a
    // frame in 0xe700, would leave nothing to divide by. The endless length is a delta time whose
    // first four bytes all have the continuation bit set.
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}},
        {"header only, a track promised", midiHeader(0, 1, 480)},
        {"no tracks", midiHeader(0, 0, 480)},
        {"division zero", midiHeader(0, 1, 0) + midiTrack(note + endOfTrack())},
        {"track cut short", truncated},
        {"running status with nothing to run", midiHeader(0, 1, 480) + midiTrack({0x00, 60, 100})},
        {"endless length",
         midiHeader(0, 1, 480) + midiTrack({0xff, 0xff, 0xff, 0xff, 0x7f, 0x90, 1, 1})},
        {"meta length past the end",
         midiHeader(0, 1, 480) + midiTrack({0x00, 0xff, 0x01, 0x40, 'a'})},
        {"wrong chunk", midiHeader(0, 1, 480) + Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}},
        {"SMPTE timing with no ticks a frame",
         midiHeader(0, 1, 0xe700) + midiTrack(note + endOfTrack())},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(midiDurationSeconds(c.bytes).has_value()) << c.name;
}

TEST(MidiFileParse, ReadsEachEventWithItsStatusTickAndData) {
    // Running status is tried on messages of both sizes: after 0x90 the bytes 62, 90 are one
    // event, while after 0xc1 the single byte 0x07 is one. The deltas add up to the ticks expected
    // below: 0, 16, 48, 48, 48, 48 + 128 = 176, 176, 176 and 181.
    const Bytes events = {
        0x00, 0x90, 60,   100,                       // note on
        0x10, 62,   90,                              // the same status, left out
        0x20, 0xc1, 0x05,                            // program change: one data byte
        0x00, 0x07,                                  // ... and running again
        0x00, 0xd1, 0x40,                            // channel pressure: one data byte too
        0x81, 0x00, 0xff, 0x01, 0x03, 'a', 'b', 'c', // text, after a two-byte delta of 128
        0x00, 0xf0, 0x02, 0x7e, 0xf7,                // system exclusive
        0x00, 0xf7, 0x01, 0x43,                      // its continuation
        0x05, 0xff, 0x2f, 0x00,                      // end of track, no data
    };
    // Kept in a variable for the whole test: the events' data refers to this buffer, so a
    // temporary passed straight to parseMidiFile would leave the data dangling.
    const Bytes bytes = midiHeader(1, 2, 96) + midiTrack(events) + midiTrack(endOfTrack());
    const auto file = parseMidiFile(bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->format, 1);
    EXPECT_EQ(file->division, 96);
    ASSERT_EQ(file->tracks.size(), 2u);
    const std::vector<Seen> want = {
        {0, 0x90, 0, {60, 100}},      {16, 0x90, 0, {62, 90}}, {48, 0xc1, 0, {0x05}},
        {48, 0xc1, 0, {0x07}},        {48, 0xd1, 0, {0x40}},   {176, 0xff, 0x01, {'a', 'b', 'c'}},
        {176, 0xf0, 0, {0x7e, 0xf7}}, {176, 0xf7, 0, {0x43}},  {181, 0xff, 0x2f, {}},
    };
    EXPECT_EQ(seen(file->tracks[0]), want);
    // The tick of the end-of-track event counts, although it sounds nothing: 176 + 5.
    EXPECT_EQ(file->tracks[0].endTick, 181u);
    EXPECT_EQ(seen(file->tracks[1]), (std::vector<Seen>{{0, 0xff, 0x2f, {}}}));
    EXPECT_EQ(file->tracks[1].endTick, 0u);
    // The largest end tick among the tracks, here that of the first, since the second ends at 0.
    EXPECT_EQ(file->lastTick, 181u);
    for (const MidiEvent& e : file->tracks[0].events)
        EXPECT_TRUE(e.data.empty() ||
                    (e.data.data() >= bytes.data() &&
                     e.data.data() + e.data.size() <= bytes.data() + bytes.size()))
            << "data points into the bytes parsed";
}

// A data byte where a status is due repeats the last channel status. Meta and system exclusive
// events clear it, and a new track starts without one, so a data byte first in any of those places
// refuses the whole file. The accepted cases also show that a track may end without an
// end-of-track event.
TEST(MidiFileParse, RunningStatusHoldsOnlyAfterAChannelMessageOfTheSameTrack) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<int> statuses; // empty: refused
    };
    const Case cases[] = {
        {"after a note",
         midiHeader(0, 1, 480) + midiTrack({0x00, 0x90, 60, 100, 0x00, 60, 0}),
         {0x90, 0x90}},
        {"a new status replaces it",
         midiHeader(0, 1, 480) + midiTrack({0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0, 0x00, 61, 0}),
         {0x90, 0x80, 0x80}},
        {"at the start of a track", midiHeader(0, 1, 480) + midiTrack({0x00, 60, 100}), {}},
        {"after a meta event",
         midiHeader(0, 1, 480) +
             midiTrack({0x00, 0x90, 60, 100, 0x00, 0xff, 0x01, 0x00, 0x00, 60, 0}),
         {}},
        {"after a system exclusive",
         midiHeader(0, 1, 480) +
             midiTrack({0x00, 0x90, 60, 100, 0x00, 0xf0, 0x01, 0xf7, 0x00, 60, 0}),
         {}},
        {"carried into the next track",
         midiHeader(1, 2, 480) + midiTrack({0x00, 0x90, 60, 100}) + midiTrack({0x00, 60, 0}),
         {}},
    };
    for (const Case& c : cases) {
        const auto file = parseMidiFile(c.bytes);
        // An empty list can stand for refusal because each accepted case holds at least one event.
        ASSERT_EQ(file.has_value(), !c.statuses.empty()) << c.name;
        if (!file)
            continue;
        std::vector<int> statuses;
        for (const MidiEvent& e : file->tracks[0].events)
            statuses.push_back(e.status);
        EXPECT_EQ(statuses, c.statuses) << c.name;
    }
}

// A length may reach exactly to the end of the track and no further: with three bytes left, a
// system exclusive of 3 is taken and one of 4 is refused. Events broken off before their type,
// length or data are refused too, as is a lone delta time, even after the end-of-track event.
TEST(MidiFileParse, TakesMetaAndSysexLengthsAsGivenWithinTheirTrack) {
    Bytes longText = {0x00, 0xff, 0x01, 0x81, 0x00}; // 128 bytes, a two-byte length
    longText.resize(longText.size() + 128, 'x');
    struct Case {
        const char* name;
        Bytes events;
        size_t dataSize; // of the first event; SIZE_MAX: refused
    };
    constexpr size_t refused = SIZE_MAX;
    const Case cases[] = {
        {"meta of no bytes", {0x00, 0xff, 0x7f, 0x00}, 0},
        {"meta with a two-byte length", longText, 128},
        {"sysex up to the end of the track", {0x00, 0xf0, 0x03, 1, 2, 0xf7}, 3},
        {"sysex one byte past the track", {0x00, 0xf0, 0x04, 1, 2, 0xf7}, refused},
        {"meta with no type", {0x00, 0xff}, refused},
        {"meta with no length", {0x00, 0xff, 0x01}, refused},
        {"meta length cut off", {0x00, 0xff, 0x01, 0x81}, refused},
        {"sysex with no length", {0x00, 0xf0}, refused},
        {"note with one of its two data bytes", {0x00, 0x90, 60}, refused},
        {"program change with no data byte", {0x00, 0xc0}, refused},
        {"a delta time and no event", {0x00, 0xff, 0x2f, 0x00, 0x00}, refused},
    };
    for (const Case& c : cases) {
        // The track ends where its chunk says, even where more bytes follow it in the file.
        const Bytes bytes =
            midiHeader(0, 1, 480) + midiTrack(c.events) + Bytes{0xf0, 0x7f, 0x7f, 0x7f};
        const auto file = parseMidiFile(bytes);
        ASSERT_EQ(file.has_value(), c.dataSize != refused) << c.name;
        if (file) {
            ASSERT_FALSE(file->tracks[0].events.empty()) << c.name;
            EXPECT_EQ(file->tracks[0].events[0].data.size(), c.dataSize) << c.name;
        }
    }
}

TEST(MidiFileParse, RefusesLengthsAndCountsTheBytesCannotHold) {
    // The offsets used below follow from the layout of the two chunks: header length at 4, track
    // count at 10, the first track's length at 18 and its events from 22. Lengths are big-endian,
    // so 7 and 21 are their lowest bytes.
    const Bytes good = midiHeader(0, 1, 480) + midiTrack(note + endOfTrack());
    // 'good' with the bytes from 'at' on replaced by 'v'.
    const auto with = [&good](size_t at, const Bytes& v) {
        Bytes b = good;
        std::copy(v.begin(), v.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    Bytes longHeader = good;
    longHeader[7] = 8; // two more header bytes, which are skipped
    // Offset 14 is just past the six known header bytes. The track is found only if the parser
    // moves on by the stated length of 8 and not by a fixed 6.
    longHeader.insert(longHeader.begin() + 14, {0xaa, 0xbb});
    struct Case {
        const char* name;
        Bytes bytes;
        bool parses;
    };
    // A variable-length quantity has at most four bytes of seven bits each, so 0xff 0xff 0xff 0x7f
    // is the largest, 0x0fffffff. As a delta time it is accepted; as a meta length it is refused
    // because one byte follows. A fifth byte is refused whatever the value: 0x80 0x80 0x80 0x80
    // 0x00 would only be 0.
    const Case cases[] = {
        {"well formed", good, true},
        {"a longer header", longHeader, true},
        {"header shorter than six bytes", with(7, {5}), false},
        {"header length of 4 GiB", with(4, {0xff, 0xff, 0xff, 0xff}), false},
        {"track length of 4 GiB", with(18, {0xff, 0xff, 0xff, 0xff}), false},
        {"track length one past the bytes", with(21, {static_cast<unsigned char>(good[21] + 1)}),
         false},
        {"more tracks promised than there are", with(10, {0xff, 0xff}), false},
        {"meta length of the largest four-byte quantity",
         midiHeader(0, 1, 480) + midiTrack({0x00, 0xff, 0x01, 0xff, 0xff, 0xff, 0x7f, 'a'}), false},
        {"meta length of five bytes",
         midiHeader(0, 1, 480) + midiTrack({0x00, 0xff, 0x01, 0x80, 0x80, 0x80, 0x80, 0x00}),
         false},
        {"delta time of five bytes",
         midiHeader(0, 1, 480) + midiTrack({0x81, 0x80, 0x80, 0x80, 0x00, 0xff, 0x2f, 0x00}),
         false},
        {"delta time of the largest four-byte quantity",
         midiHeader(0, 1, 480) + midiTrack({0xff, 0xff, 0xff, 0x7f, 0xff, 0x2f, 0x00}), true},
        {"system common status", midiHeader(0, 1, 480) + midiTrack({0x00, 0xf2, 0x00, 0x00}),
         false},
        {"real-time status", midiHeader(0, 1, 480) + midiTrack({0x00, 0xf8}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMidiFile(c.bytes).has_value(), c.parses) << c.name;
    // The parsed file refers to a temporary buffer here, which lasts until the end of the full
    // expression. Reading lastTick is fine; keeping the file for its events' data would not be.
    EXPECT_EQ(
        parseMidiFile(midiHeader(0, 1, 480) + midiTrack({0xff, 0xff, 0xff, 0x7f, 0xff, 0x2f, 0x00}))
            ->lastTick,
        0x0fffffffu);
}

// One of the cuts falls exactly between the two tracks. What is left is then well formed chunk by
// chunk, and it is the header's promise of two tracks that refuses it.
TEST(MidiFileParse, RefusesEveryCutOfAWellFormedFile) {
    const Bytes whole =
        midiHeader(1, 2, 480) + midiTrack(tempo60 + endOfTrack()) + midiTrack(note + endOfTrack());
    ASSERT_TRUE(parseMidiFile(whole).has_value());
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(
            parseMidiFile(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n))).has_value())
            << "cut to " << n << " bytes";
}

// Changes from all tracks are merged into one map ordered by tick, and where several share a tick
// the one read last replaces the others. A map entry needs exactly three data bytes. The map is
// empty, not filled with a default entry, when the file sets no tempo.
TEST(MidiFileParse, KeepsOneTempoATickTheLastInTheFile) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<TempoChange> tempoMap;
        double seconds;
    };
    // Two changes: 480 ticks at 1 s a beat and 480 at 0.25 s give 1.25 s. A change at the last
    // tick stays in the map but has no ticks after it to time.
    const Case cases[] = {
        {"none: 120 beats a minute",
         midiHeader(0, 1, 480) + midiTrack(note + endOfTrack()),
         {},
         0.5},
        {"two changes",
         midiHeader(0, 1, 480) +
             midiTrack(setTempo(0, 1000000) + note + setTempo(0, 250000) + note + endOfTrack()),
         {{0, 1000000}, {480, 250000}},
         1.25},
        {"two at one tick",
         midiHeader(0, 1, 480) +
             midiTrack(setTempo(0, 1000000) + setTempo(0, 250000) + note + endOfTrack()),
         {{0, 250000}},
         0.25},
        {"one tick in two tracks: the later track's",
         midiHeader(1, 2, 480) + midiTrack(setTempo(0, 1000000) + endOfTrack()) +
             midiTrack(setTempo(0, 250000) + note + endOfTrack()),
         {{0, 250000}},
         0.25},
        {"a set-tempo event of four bytes is no tempo",
         midiHeader(0, 1, 480) +
             midiTrack(Bytes{0x00, 0xff, 0x51, 0x04, 0x0f, 0x42, 0x40, 0x00} + note + endOfTrack()),
         {},
         0.5},
        {"a change at the last tick times nothing",
         midiHeader(0, 1, 480) + midiTrack(note + setTempo(0, 1000000) + endOfTrack()),
         {{480, 1000000}},
         0.5},
        {"SMPTE timing does without the tempo",
         midiHeader(0, 1, 0xe728) + midiTrack(setTempo(0, 1000000) + note + endOfTrack()),
         {{0, 1000000}},
         0.48},
    };
    for (const Case& c : cases) {
        // Both levels of detail must agree on the tempo map and the duration; TimingOnly differs
        // in leaving the tracks without events.
        for (const MidiDetail detail : {MidiDetail::Events, MidiDetail::TimingOnly}) {
            const auto file = parseMidiFile(c.bytes, detail);
            ASSERT_TRUE(file.has_value()) << c.name;
            EXPECT_EQ(file->tempoMap, c.tempoMap) << c.name;
            EXPECT_EQ(file->tracks.back().events.empty(), detail == MidiDetail::TimingOnly)
                << c.name;
            EXPECT_NEAR(midiDurationSeconds(*file).value_or(-1), c.seconds, 1e-9) << c.name;
        }
    }

    // A file made in code may hold changes past its end; they time nothing either.
    MidiFile made;
    made.division = 480;
    made.tracks.resize(1);
    // Parsing would have filled in both; for a file made by hand the end has to be set, since
    // there are no events to take it from. The stretch is cut off at this tick, so 480 ticks last
    // 1.0 s and the change at 960 is not reached.
    made.tracks[0].endTick = made.lastTick = 480;
    made.tempoMap = {{0, 1000000}, {960, 250000}};
    EXPECT_NEAR(midiDurationSeconds(made).value_or(-1), 1.0, 1e-9);
    made.division = 0;
    EXPECT_FALSE(midiDurationSeconds(made).has_value()) << "no division";
}

} // namespace
} // namespace player

namespace player {
namespace {

using namespace player::testing;

// Empty both when the bytes do not parse and when the timeline refuses the file. The parsed file
// is gone on return, so a timeline has to hold by itself what it needs.
std::optional<MidiTimeline> timelineOf(const Bytes& bytes) {
    const auto file = parseMidiFile(bytes, MidiDetail::TimingOnly);
    return file ? MidiTimeline::of(*file) : std::nullopt;
}

// The limit of 86400 s is inclusive and exact to the tick, whichever way the file counts time. It
// holds for the sum: two spans of 46800 s are each under a day but make 93600 s. The case of 2^66
// units is past what 64 bits hold, where a sum that wrapped round could pass for a short file.
TEST(MidiTimeline, TakesUpToADayAndRefusesLongerWhateverTheFiguresMultiplyTo) {
    struct Case {
        const char* name;
        Bytes bytes;
        double seconds; // negative: refused
    };
    // At 480 ticks a beat and the default tempo there are 960 ticks a second, so 82944000 ticks
    // are exactly a day. 0xe250 is 30 frames of 80 ticks, 2400 a second, and 207360000 ticks are a
    // day again.
    const Case cases[] = {
        {"a day at a tick a second", oneNote(1, 86400, 1000000), 86400},
        {"a day and a tick", oneNote(1, 86401, 1000000), -1},
        {"a day at 960 ticks a second", oneNote(480, 82944000), 86400},
        {"a day and a 960th of a second", oneNote(480, 82944001), -1},
        {"a day in SMPTE timing, 30 frames of 80 ticks", oneNote(0xe250, 207360000), 86400},
        {"a day and an SMPTE tick", oneNote(0xe250, 207360001), -1},
        {"two spans of thirteen hours",
         midiHeader(0, 1, 1) + midiTrack(setTempo(0, 1000000) + setTempo(46800, 1000000) +
                                         Bytes{0x00, 0x90, 60, 100} + quantity(46800) +
                                         Bytes{0x80, 60, 0} + endOfTrack()),
         -1},
        {"4.5e9 s in 44 bytes", oneNote(1, longestDelta, slowestTempo), -1},
        {"20,000 of the longest deltas at the slowest tempo, 2^66 units", manyLongDeltas(20000),
         -1},
        {"ticks at a tempo of zero last nothing",
         midiHeader(0, 1, 1) +
             midiTrack(setTempo(0, 0) + setTempo(0x0fffffff, 1000000) + endOfTrack(60)),
         60},
    };
    for (const Case& c : cases) {
        const auto timeline = timelineOf(c.bytes);
        ASSERT_EQ(timeline.has_value(), c.seconds >= 0) << c.name;
        // The duration taken from the bytes has the same limit, so the two must refuse the same
        // files.
        EXPECT_EQ(midiDurationSeconds(c.bytes).has_value(), c.seconds >= 0) << c.name;
        if (timeline) {
            EXPECT_DOUBLE_EQ(timeline->seconds(), c.seconds) << c.name;
        }
    }
}

TEST(MidiTimeline, PlacesTicksAtFramesExactlyAndBack) {
    const Bytes tempoChange =
        midiHeader(0, 1, 480) + midiTrack(note + tempo60 + note + endOfTrack());
    // One tick a beat: ticks 0 to 10 last 1 s each, 10 to 15 last nothing, and 15 to 25 last 1 s
    // each again. At 10 frames a second, ticks 10 to 15 all fall on frame 100.
    const Bytes zeroTempo = midiHeader(0, 1, 1) + midiTrack(setTempo(0, 1000000) + setTempo(10, 0) +
                                                            setTempo(5, 1000000) + endOfTrack(10));
    struct Case {
        const char* name;
        Bytes bytes;
        int rate;
        uint64_t tick;
        int64_t frame;
    };
    // Frames are rounded down from the exact time: with 7 ticks in 0.5 s, tick 1 is at 71.43 ms,
    // frame 71 at 1000 a second. With 32767 ticks in a microsecond, 0x0fffffff ticks last 8192.25
    // us, which is 8192 frames at a million a second. The last case needs more than 32 bits for
    // its frame.
    const Case cases[] = {
        {"a beat at 120 a minute", tempoChange, 44100, 480, 22050},
        {"after a change to 60 a minute", tempoChange, 44100, 960, 66150},
        {"SMPTE timing, 25 frames of 40 ticks", oneNote(0xe728, 480), 44100, 480, 21168},
        {"rounded down: a 14th of a second", oneNote(7, 14), 1000, 1, 71},
        {"a tick past the end counts as the end", oneNote(480, 480), 44100, 5000, 22050},
        {"before ticks that last nothing", zeroTempo, 10, 10, 100},
        {"after them", zeroTempo, 10, 15, 100},
        {"the finest ticks at the largest rate", oneNote(0x7fff, 0x0fffffff, 1),
         MidiTimeline::maxSampleRate, 0x0fffffff, 8192},
        {"a day in SMPTE timing at the largest rate", oneNote(0xe250, 207360000),
         MidiTimeline::maxSampleRate, 207360000, 86400000000},
    };
    for (const Case& c : cases) {
        const auto timeline = timelineOf(c.bytes);
        ASSERT_TRUE(timeline.has_value()) << c.name;
        EXPECT_EQ(timeline->frameOf(c.tick, c.rate), c.frame) << c.name;
    }

    // The tick at a frame is the last that begins at or before it.
    const auto t = timelineOf(tempoChange);
    // Frames before the start count as tick 0.
    EXPECT_EQ(t->tickAt(-5, 44100), 0u);
    EXPECT_EQ(t->tickAt(22049, 44100), 479u);
    EXPECT_EQ(t->tickAt(22050, 44100), 480u);
    EXPECT_EQ(t->tickAt(22050 + 90, 44100), 480u) << "a tick lasts 91.875 frames";
    // Tick 481 begins at 22050 + 91.875, which frameOf rounds down to 22141, so the search goes by
    // the rounded frame and already gives 481 here.
    EXPECT_EQ(t->tickAt(22050 + 91, 44100), 481u);
    EXPECT_EQ(t->tickAt(66150, 44100), 960u);
    EXPECT_EQ(t->tickAt(1 << 30, 44100), 960u) << "past the end: the last tick";
    const auto z = timelineOf(zeroTempo);
    EXPECT_EQ(z->tickAt(99, 10), 9u);
    // Ticks 10 to 15 share frame 100 and the last of them is the answer, so going from a tick to
    // its frame and back need not return the same tick.
    EXPECT_EQ(z->tickAt(100, 10), 15u) << "the ticks that last nothing are passed over";
    EXPECT_EQ(z->tickAt(109, 10), 15u);
    EXPECT_EQ(z->tickAt(110, 10), 16u);
}

} // namespace
} // namespace player
