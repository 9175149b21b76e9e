#include "player/smf_parser.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

namespace player {

namespace {

constexpr uint32_t defaultTempo = 500000; // microseconds a quarter note: 120 beats a minute
constexpr unsigned char setTempo = 0x51;

uint32_t be32(const unsigned char* p) {
    // Each byte is widened before its shift, since a promoted int would overflow for a first byte
    // of 0x80 or more.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int be16(const unsigned char* p) {
    return p[0] << 8 | p[1];
}

// The bytes of one track chunk, read front to back; every read fails rather than pass its end.
class TrackReader {
public:
    explicit TrackReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    bool atEnd() const { return at_ >= bytes_.size(); }

    bool peek(unsigned char& c) const {
        if (atEnd())
            return false;
        c = bytes_[at_];
        return true;
    }

    bool next(unsigned char& c) {
        if (!peek(c))
            return false;
        ++at_;
        return true;
    }

    // A variable-length quantity: seven bits a byte, the last byte with its top bit clear, at
    // most four bytes.
    bool quantity(uint64_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned char c = 0;
            if (!next(c))
                return false;
            // For example, 0x81 0x48 gives 1, then 1 * 128 + 72 = 200. A fourth byte with its top
            // bit still set fails the read.
            value = value << 7 | (c & 0x7f);
            if (!(c & 0x80))
                return true;
        }
        return false;
    }

    bool take(uint64_t n, std::span<const unsigned char>& out) {
        // Comparing with what is left avoids a sum that could wrap; at_ never passes the size, so
        // the subtraction cannot either.
        if (n > bytes_.size() - at_)
            return false;
        out = bytes_.subspan(at_, static_cast<size_t>(n));
        at_ += static_cast<size_t>(n);
        return true;
    }

private:
    std::span<const unsigned char> bytes_;
    size_t at_ = 0;
};

// Number of data bytes of a channel message: one for program change and channel pressure.
size_t channelDataBytes(unsigned char status) {
    const int kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

bool parseTrack(std::span<const unsigned char> chunk, bool keepEvents, MidiTrack& track,
                std::map<uint64_t, uint32_t>& tempos) {
    TrackReader in(chunk);
    uint64_t tick = 0;
    unsigned char running = 0;
    while (!in.atEnd()) {
        uint64_t delta = 0;
        if (!in.quantity(delta) || delta > UINT64_MAX - tick)
            return false;
        tick += delta;
        MidiEvent event;
        event.tick = tick;
        if (!in.peek(event.status))
            return false;
        if (event.status & 0x80) {
            in.next(event.status);
        } else {
            if (!running)
                return false;
            event.status = running;
        }
        if (event.status == 0xff) {
            uint64_t n = 0;
            if (!in.next(event.metaType) || !in.quantity(n) || !in.take(n, event.data))
                return false;
            if (event.metaType == setTempo && n == 3)
                tempos[tick] =
                    uint32_t(event.data[0]) << 16 | uint32_t(event.data[1]) << 8 | event.data[2];
            running = 0;
        } else if (event.status == 0xf0 || event.status == 0xf7) {
            uint64_t n = 0;
            if (!in.quantity(n) || !in.take(n, event.data))
                return false;
            running = 0;
        } else if (event.status < 0xf0) {
            if (!in.take(channelDataBytes(event.status), event.data))
                return false;
            running = event.status;
        } else {
            return false;
        }
        if (keepEvents)
            track.events.push_back(event);
    }
    track.endTick = tick;
    return true;
}

} // namespace

std::optional<MidiFile> parseMidiFile(std::span<const unsigned char> b, MidiDetail detail) {
    // The size test comes first because it makes the fixed header offsets below readable.
    if (b.size() < 14 || std::memcmp(b.data(), "MThd", 4) != 0 || be32(&b[4]) < 6)
        return std::nullopt;
    // Uses the stated length, so a header longer than six bytes is skipped whole.
    const size_t headerEnd = 8 + size_t(be32(&b[4]));
    MidiFile file;
    file.format = be16(&b[8]);
    const int tracks = be16(&b[10]);
    file.division = be16(&b[12]);
    if (headerEnd > b.size() || tracks == 0 || file.division == 0)
        return std::nullopt;

    std::map<uint64_t, uint32_t> tempos;
    size_t p = headerEnd;
    // Tracks are added as they are found, so a header that promises more than the bytes hold
    // costs nothing before it fails.
    for (int t = 0; t < tracks; ++t) {
        MidiTrack& track = file.tracks.emplace_back();
        if (p + 8 > b.size() || std::memcmp(&b[p], "MTrk", 4) != 0)
            return std::nullopt;
        const size_t length = be32(&b[p + 4]);
        p += 8;
        // The check above keeps p within the bytes, so this subtraction cannot wrap.
        if (length > b.size() - p)
            return std::nullopt;
        if (!parseTrack(b.subspan(p, length), detail == MidiDetail::Events, track, tempos))
            return std::nullopt;
        file.lastTick = std::max(file.lastTick, track.endTick);
        p += length;
    }
    file.tempoMap.reserve(tempos.size());
    // The map iterates in rising tick order, which midiDurationSeconds relies on.
    for (const auto& [tick, us] : tempos)
        file.tempoMap.push_back({tick, us});
    return file;
}

std::optional<MidiTimeline> MidiTimeline::of(const MidiFile& file) {
    const int division = file.division;
    MidiTimeline t;
    t.lastTick_ = file.lastTick;
    std::vector<TempoChange> tempos;
    if (division & 0x8000) {
        const int fps = -static_cast<signed char>(division >> 8);
        const int perFrame = division & 0xff;
        if (fps <= 0 || perFrame == 0)
            return std::nullopt;
        t.unitsPerSecond_ = uint64_t(fps) * uint64_t(perFrame) * 1'000'000;
        tempos.push_back({0, 1'000'000});
    } else {
        if (division <= 0)
            return std::nullopt;
        t.unitsPerSecond_ = uint64_t(division) * 1'000'000;
        tempos.push_back({0, defaultTempo});
        for (const TempoChange& change : file.tempoMap) {
            if (change.tick >= file.lastTick)
                break;
            if (change.tick == 0)
                tempos.front() = change;
            else
                tempos.push_back(change);
        }
    }
    const uint64_t limit = uint64_t(midiLengthLimitSeconds) * t.unitsPerSecond_;
    uint64_t at = 0;
    for (size_t i = 0; i < tempos.size(); ++i) {
        const uint64_t perTick = tempos[i].microsecondsPerQuarter;
        const uint64_t to = i + 1 < tempos.size() ? tempos[i + 1].tick : file.lastTick;
        t.spans_.push_back({tempos[i].tick, at, perTick});
        const uint64_t ticks = to - tempos[i].tick;
        // Checked before the product: the product and the sum then stay within the limit.
        if (perTick != 0 && ticks > (limit - at) / perTick)
            return std::nullopt;
        at += ticks * perTick;
    }
    t.end_ = at;
    return t;
}

double MidiTimeline::seconds() const {
    return double(end_) / double(unitsPerSecond_);
}

int64_t MidiTimeline::frameOf(uint64_t tick, int sampleRate) const {
    tick = std::min(tick, lastTick_);
    const auto span = std::prev(std::upper_bound(
        spans_.begin(), spans_.end(), tick, [](uint64_t t, const Span& s) { return t < s.tick; }));
    const uint64_t units = span->start + (tick - span->tick) * span->perTick;
    // units x rate / unitsPerSecond in two parts, each product within 64 bits: the whole seconds
    // (at most a day's) and the rest (less than unitsPerSecond, under 2^35).
    const auto rate = static_cast<uint64_t>(sampleRate);
    const uint64_t whole = units / unitsPerSecond_;
    const uint64_t rest = units % unitsPerSecond_;
    return static_cast<int64_t>(whole * rate + rest * rate / unitsPerSecond_);
}

uint64_t MidiTimeline::tickAt(int64_t frame, int sampleRate) const {
    if (frame < 0)
        return 0;
    if (frame >= frameOf(lastTick_, sampleRate))
        return lastTick_;
    // The last unit whose frame is at or before 'frame': ceil((frame + 1) x unitsPerSecond /
    // rate) - 1, again split into whole seconds and the rest.
    const auto rate = static_cast<uint64_t>(sampleRate);
    const uint64_t next = static_cast<uint64_t>(frame) + 1;
    const uint64_t partial = next % rate * unitsPerSecond_;
    const uint64_t units = next / rate * unitsPerSecond_ + (partial + rate - 1) / rate - 1;
    const auto span =
        std::prev(std::upper_bound(spans_.begin(), spans_.end(), units,
                                   [](uint64_t u, const Span& s) { return u < s.start; }));
    // A span of ticks that last nothing is the one found only when it is the last.
    const uint64_t tick =
        span->perTick ? span->tick + (units - span->start) / span->perTick : lastTick_;
    return std::min(tick, lastTick_);
}

std::optional<double> midiDurationSeconds(const MidiFile& file) {
    const auto timeline = MidiTimeline::of(file);
    if (!timeline)
        return std::nullopt;
    return timeline->seconds();
}

std::optional<double> midiDurationSeconds(std::span<const unsigned char> bytes) {
    const auto file = parseMidiFile(bytes, MidiDetail::TimingOnly);
    if (!file)
        return std::nullopt;
    return midiDurationSeconds(*file);
}

} // namespace player
