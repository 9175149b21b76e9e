// Figures of MIDI files with long or absurd lengths on the real player with null outputs. Prints
// medians; asserts nothing.
//
//   bench_midi_length_bench [rounds]     (default 5)
//
// - The stream alone: a read after a seek far into half an hour of music, beside rendering the
//   same stretch straight from the start (what a far read cost when the stream rendered its way
//   there), in the same run.
// - The player: a seek to 29:10 in the half hour, timed to the moment the player's position has
//   moved 0.1 s past the new place (the sound is playing there), and a put right after a far
//   seek; the same seek in a WAV of the same length stands beside it, what a seek costs the
//   engine on a file that needs no rendering. Then a put of a 44-byte file lasting 4.5e9 s (to be
//   refused), the put of a good file after it and the player's teardown, last, since a file that
//   holds mpv up spoils every figure after it.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "player/midi_bytes.h"
#include "player/mpv/engine_support.h"
#include "player/mpv/midi_stream.h"
#include "player/mpv/mpv_player.h"

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;
using bench::pump;
namespace fs = std::filesystem;
using namespace player::testing;

// Half an hour of a note every second, held half a second (480 ticks a second).
Bytes halfAnHour() {
    return midiHeader(0, 1, 240) + midiTrack(notes(1800, 480, 240) + endOfTrack(240));
}

// Seeks and waits until the position has moved 0.1 s past the new place (at most 60 s); returns
// the time the seek call took and the time to that moment, in ms.
std::pair<double, double> timedSeek(player::mpv::MpvPlayer& p, double to) {
    const auto t0 = Clock::now();
    p.seek(to);
    const double call = msSince(t0);
    while (p.position() < to + 0.1 && msSince(t0) < 60000) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {call, msSince(t0)};
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessTold();
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path dir =
        fs::temp_directory_path() / ("pelumo_midi_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string longMidi = (dir / "half_hour.mid").string();
    writeFile(longMidi, halfAnHour());
    const std::string tiny = (dir / "tiny.mid").string();
    writeFile(tiny, oneNote(1, longestDelta, slowestTempo));
    const std::string longWav = player::mpv::testing::toneWav(1800).string();
    const std::string tune = std::string(PELUMO_TEST_DATA) + "/tune.mid";

    player::mpv::SynthPool pool(player::mpv::findSoundFont(), player::mpv::testing::synthApi());
    if (auto stream =
            player::mpv::MidiWavStream::open(toolkit::system::RegularFile(longMidi), pool);
        !stream) {
        std::printf("MIDI stream: the half hour does not open (FluidSynth or a sound font "
                    "missing)\n");
    } else {
        constexpr int64_t rate = player::mpv::MidiWavStream::sampleRate;
        std::vector<char> buf(size_t(rate) / 10 * 4);
        const auto readAt = [&](int64_t frame) {
            stream->seek(44 + frame * 4);
            for (size_t done = 0; done < buf.size();) {
                const int64_t n = stream->read(buf.data() + done, buf.size() - done);
                if (n <= 0)
                    break;
                done += size_t(n);
            }
        };
        std::vector<double> far;
        for (int r = 0; r < rounds * 2; ++r) {
            const auto t0 = Clock::now();
            readAt((r % 2 ? 1750 : 600 + 100 * r) * rate);
            far.push_back(msSince(t0));
        }
        auto t0 = Clock::now();
        readAt(0);
        std::vector<char> chunk(1 << 16);
        for (int64_t left = 1750 * rate * 4; left > 0;) {
            const int64_t n = stream->read(chunk.data(), std::min<uint64_t>(chunk.size(), left));
            if (n <= 0)
                break;
            left -= n;
        }
        const double through = msSince(t0);
        std::printf("MIDI stream, half an hour (ms)\n");
        std::printf("  0.1 s read after a far seek (median of %d)  %10.1f\n", rounds * 2,
                    median(far));
        std::printf("  rendering straight to 29:10                 %10.1f   (%.0fx)\n", through,
                    median(far) > 0 ? through / median(far) : 0);
    }

    QWidget window;
    window.resize(800, 600);
    auto owned = std::make_unique<player::mpv::MpvPlayer>(
        &window, player::mpv::Options{.nullOutputs = true});
    player::mpv::MpvPlayer& p = *owned;
    p.open(tune);
    pump(std::chrono::milliseconds(200));

    std::printf("player, null outputs (median of %d, ms)\n", rounds);
    std::printf("  seek into half an hour               call   heard there   put right after\n");
    for (const std::string& file : {longMidi, longWav}) {
        std::vector<double> calls, heard, puts;
        for (int r = 0; r < rounds; ++r) {
            p.open(file);
            if (p.playState() != player::PlayState::Playing) {
                std::printf("  %s did not open\n", file.c_str());
                break;
            }
            pump(std::chrono::milliseconds(100));
            const auto [call, sound] = timedSeek(p, 1750);
            calls.push_back(call);
            heard.push_back(sound);
            p.seek(600);
            const auto t0 = Clock::now();
            p.open(tune);
            puts.push_back(msSince(t0));
            pump(std::chrono::milliseconds(100));
        }
        std::printf("  to 29:10, %-22s %8.1f %13.1f %17.1f\n",
                    fs::path(file).extension() == ".mid" ? "MIDI" : "WAV (reference)",
                    median(calls), median(heard), median(puts));
    }
    std::vector<double> refused, next;
    bool opened = false;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        p.open(tiny);
        refused.push_back(msSince(t0));
        opened = opened || p.playState() != player::PlayState::NothingOpen;
        t0 = Clock::now();
        p.open(tune);
        next.push_back(msSince(t0));
        if (p.playState() != player::PlayState::Playing)
            std::printf("  the good file after the refused one did not open\n");
        pump(std::chrono::milliseconds(100));
    }
    std::printf("  put of 44 bytes lasting 4.5e9 s   %10.1f   (%s)\n", median(refused),
                opened ? "opened" : "refused");
    std::printf("  put of tune.mid right after it    %10.1f\n", median(next));
    const auto t0 = Clock::now();
    owned.reset();
    std::printf("  the player torn down after them   %10.1f\n", msSince(t0));

    fs::remove_all(dir);
    fs::remove(longWav);
    return 0;
}
