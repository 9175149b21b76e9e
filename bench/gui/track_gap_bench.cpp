// The gap between the end of one track and the start of the next: a list of short files played
// through by the program on the real player with null outputs, beside the same list played by
// the mpv program with null outputs in the same run. Prints figures; asserts nothing.
//
//   bench_track_gap_bench [files]     (default 20 one-second files)
//
// Two figures for each player. Start to start: the time from one track's start to the next one's,
// less the track's own length. A track has started when its media is loaded and playing: for the
// program, when the track start returns; for mpv, when it prints its playing message. End to
// start: for the program, from the poll loop's first sight of play state 0 to the next start; for
// mpv, from its "finished playback" of one entry to the next playing message. mpv says "finished"
// when decoding reaches the end, before its audio output has drained, so its end to start holds
// that drain; start to start with the same audio buffers is the figure to set side by side. The
// goal is a gap no larger than mpv's own plus 10 ms. Each figure is also shown apart for the
// gaps after a wav and after an mp3: their tails differ, and mpv's list has one gap fewer, so a
// median over both kinds lands on a different kind for each player.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "player/mpv/mpv_player.h"
#include "support/scripted_desktop.h"
#include "toolkit/qt/qt_clock.h"
#include "ui/main_window.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double trackSeconds = 1.0; // tone.wav and tone.mp3 are one second long

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The gaps after track j, where gap j is the one from track j to the next: a wav ends with its
// output holding less sound than an mp3 (8 kHz against 22 kHz with a bigger device buffer), so
// the two kinds differ by some 60 ms and a median over both falls between them.
std::vector<double> after(const std::vector<double>& gaps, int parity) {
    std::vector<double> v;
    for (size_t j = 0; j < gaps.size(); ++j)
        if (int(j % 2) == parity)
            v.push_back(gaps[j]);
    return v;
}

void printRow(const char* what, const std::vector<double>& gaps) {
    if (gaps.empty()) {
        std::printf("%-72s  (no figures)\n", what);
        return;
    }
    double sum = 0;
    for (double g : gaps)
        sum += g;
    std::printf("%-72s  median %7.1f ms  mean %7.1f  min %7.1f  max %7.1f  (%zu gaps)\n", what,
                median(gaps), sum / double(gaps.size()),
                *std::min_element(gaps.begin(), gaps.end()),
                *std::max_element(gaps.begin(), gaps.end()), gaps.size());
}

void printRows(const char* what, const std::vector<double>& gaps) {
    printRow(what, gaps);
    printRow((std::string(what) + ", after a wav").c_str(), after(gaps, 0));
    printRow((std::string(what) + ", after an mp3").c_str(), after(gaps, 1));
}

// Copies of the one-second test tones, wav and mp3 in turn.
std::vector<std::string> makeFiles(const fs::path& dir, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const char* ext = i % 2 ? "mp3" : "wav";
        const fs::path to = dir / ("track" + std::to_string(i) + "." + ext);
        fs::copy_file(fs::path(PELUMO_TEST_DATA) / (std::string("tone.") + ext), to,
                      fs::copy_options::overwrite_existing);
        paths.push_back(to.string());
    }
    return paths;
}

struct ProgramFigures {
    std::vector<double> gaps;     // start to start, less the track's length
    std::vector<double> afterEnd; // the poll loop's first sight of the end to the next start
    std::vector<double> inStart;  // the track start itself (the put and the layout)
    int starts = 0;
};

ProgramFigures runProgram(const std::vector<std::string>& paths) {
    QWidget client;
    client.resize(800, 600);
    std::unique_ptr<player::PlacedPlayer> player =
        player::mpv::createPlayer(&client, player::mpv::Options{.nullOutputs = true});
    toolkit::qt::QtClock clock;
    support::ScriptedDesktop desktop;
    support::FakeFiles files;
    support::FakeRandom random;
    window::MainWindow m(window::Services{desktop, files, random, clock}, *player);
    ui::buildMainWindow(m);
    m.programFolder = "/app";
    std::string plist;
    for (const auto& p : paths) {
        plist += p + "\r\n";
        files.files[p] = "";
    }
    files.files["/app/Plist.m3u"] = plist + "\r\n";
    files.files["/app/set.ini"] = "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"; // random play off

    std::vector<Clock::time_point> starts;
    std::vector<double> afterEnd, inStart;
    Clock::time_point endSeen{};
    bool ended = false;
    auto trackStart = m.titleList.onClick;
    m.titleList.onClick = [&] {
        const auto entry = Clock::now();
        trackStart();
        const auto now = Clock::now();
        if (ended)
            inStart.push_back(ms(now - entry));
        starts.push_back(now);
        if (ended)
            afterEnd.push_back(ms(now - endSeen));
        ended = false;
    };
    auto poll = m.pollTimer.onTimer;
    m.pollTimer.onTimer = [&] {
        if (!ended && !starts.empty() && player->playState() == player::PlayState::Stopped) {
            ended = true;
            endSeen = Clock::now();
        }
        poll();
    };

    m.mainForm.load();
    const auto limit = Clock::now() + std::chrono::duration<double>(paths.size() * 3.0 + 5);
    while (starts.size() < paths.size() + 1 && Clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    clock.stop();

    ProgramFigures f;
    f.starts = int(starts.size());
    for (size_t i = 1; i < starts.size(); ++i)
        f.gaps.push_back(ms(starts[i] - starts[i - 1]) - trackSeconds * 1000);
    f.afterEnd = afterEnd;
    f.inStart = inStart;
    return f;
}

struct MpvFigures {
    std::vector<double> gaps;     // start to start, less the track's length
    std::vector<double> afterEnd; // mpv's end of one entry to the start of the next
};

// The time stamp of a line "[  1.708806] [cplayer] ...": the last "[seconds]" before the mark,
// since progress output without a line end may come first.
double stamp(const char* line, const char* mark) {
    const char* end = std::strstr(line, mark);
    double seconds = -1;
    for (const char* p = line; p < end; ++p) {
        if (*p != '[')
            continue;
        char* after = nullptr;
        const double v = std::strtod(p + 1, &after);
        if (after != p + 1 && *after == ']')
            seconds = v;
    }
    return seconds;
}

// Runs mpv on the list with its time stamps; empty figures when mpv is not there.
MpvFigures runMpv(const std::vector<std::string>& paths, const std::string& extra) {
    std::string cmd = "mpv --no-config --vo=null --ao=null " + extra +
                      " --msg-time --msg-level=all=warn,cplayer=v,term-msg=info"
                      " --term-playing-msg=START-OF-TRACK";
    for (const auto& p : paths)
        cmd += " '" + p + "'";
    cmd += " 2>&1";
    std::vector<double> starts, ends;
    FILE* out = popen(cmd.c_str(), "r");
    if (!out)
        return {};
    char line[8192];
    while (std::fgets(line, sizeof line, out)) {
        if (std::strstr(line, "] START-OF-TRACK"))
            starts.push_back(stamp(line, "] START-OF-TRACK"));
        else if (std::strstr(line, "finished playback"))
            ends.push_back(stamp(line, "finished playback"));
    }
    pclose(out);
    MpvFigures f;
    for (size_t i = 1; i < starts.size(); ++i) {
        f.gaps.push_back((starts[i] - starts[i - 1] - trackSeconds) * 1000);
        if (i - 1 < ends.size())
            f.afterEnd.push_back((starts[i] - ends[i - 1]) * 1000);
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessTold();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;

    const fs::path dir = fs::temp_directory_path() / ("pelumo-gap-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::vector<std::string> paths = makeFiles(dir, count);

    std::printf("track gap over %d one-second files (wav and mp3 in turn), null outputs\n", count);
    const ProgramFigures program = runProgram(paths);
    if (program.starts < count + 1)
        std::printf("the program started only %d tracks of %d\n", program.starts, count + 1);
    printRows("Pelumo (start to start, less 1 s)", program.gaps);
    printRows("  of it: end seen by the poll loop to start", program.afterEnd);
    printRows("  of that: the track start itself", program.inStart);
    const struct {
        const char* name;
        const char* options;
    } runs[] = {{"mpv --ao=null", ""},
                {"mpv --ao=null, Pelumo's buffers", "--ao-null-buffer=0.05 --audio-buffer=0.05"}};
    for (const auto& run : runs) {
        const MpvFigures mpv = runMpv(paths, run.options);
        printRows((std::string(run.name) + " (start to start, less 1 s)").c_str(), mpv.gaps);
        printRows("  of it: end of an entry to start", mpv.afterEnd);
    }
    fs::remove_all(dir);
    return 0;
}
