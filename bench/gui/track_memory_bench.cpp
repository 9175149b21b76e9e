// Memory over many track changes: a list of tiny wav files played through again and again on the
// real player with null outputs, and the anonymous memory (RssAnon) and the malloc heap in use
// read at fixed track counts. Three runs, each a process of its own started at the same time: the
// program (its main window bound and shown on the offscreen platform, the poll loop on the Qt
// clock), the player alone in a shown window (one open after each end), and the mpv program on
// the same list for reference. The figure to watch is the growth from transition 1,000 to the
// last: memory that keeps rising over the same files is held per track change. The goal is less
// than 0.5 MB over 2,000 changes for the program. Prints figures; asserts nothing.
//
// mpv takes a probe buffer of 10 MB for each file it opens and frees it once the format is known.
// Where malloc keeps that memory in one of its arenas instead of giving it back, RssAnon stands
// 10 MB higher (or lower, once it has gone back) for hundreds of tracks with the heap in use
// unchanged: a step of that size is that buffer, not a growth per track. RssAnon less the bytes
// malloc holds free leaves it out.
//
//   bench_track_memory_bench [transitions] [files] [program|player|mpv]
//
// Defaults: 3000 transitions over a list of 1000 files, all three runs. Naming one run runs only
// that one, in this process (for heaptrack or valgrind --tool=massif).
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/main_window_binding.h"
#include "bench_support.h"
#include "player/mpv/mpv_player.h"
#include "toolkit/qt/qt_clock.h"
#include "toolkit/qt/qt_desktop.h"
#include "toolkit/qt/qt_files.h"
#include "toolkit/qt/qt_random.h"
#include "ui/main_window.h"
#include "window/main_window.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double trackSeconds = 0.05;

// RssAnon of a process in kB; -1 when it cannot be read.
long rssAnonKb(const std::string& status = "/proc/self/status") {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::strtol(line.c_str() + 8, nullptr, 10);
    return -1;
}

// Bytes handed out by malloc and not freed yet, in the main heap and the threads' arenas (blocks
// large enough to get a mapping of their own are not counted).
long heapInUseKb() {
    return long(mallinfo2().uordblks / 1024);
}

// Bytes malloc holds free in its arenas: memory a process has given back to malloc but that may
// still be resident.
long heapFreeKb() {
    return long(mallinfo2().fordblks / 1024);
}

void put16(std::string& s, unsigned v) {
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}
void put32(std::string& s, unsigned v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// A mono 8 kHz 16-bit wav of a square tone, trackSeconds long.
std::string tinyWav(int pitch) {
    const unsigned rate = 8000, frames = unsigned(rate * trackSeconds);
    std::string w = "RIFF";
    put32(w, 36 + frames * 2);
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, 1); // PCM
    put16(w, 1); // mono
    put32(w, rate);
    put32(w, rate * 2);
    put16(w, 2);
    put16(w, 16);
    w += "data";
    put32(w, frames * 2);
    const unsigned half = rate / (2 * unsigned(200 + pitch % 400));
    for (unsigned i = 0; i < frames; ++i)
        put16(w, (i / half) % 2 ? 0x2000 : 0xe000);
    return w;
}

std::vector<std::string> makeFiles(const fs::path& dir, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const fs::path to = dir / ("t" + std::to_string(i) + ".wav");
        std::ofstream(to, std::ios::binary) << tinyWav(i);
        paths.push_back(to.string());
    }
    return paths;
}

// The transitions at which memory is read: 10, then every 500, and the last.
std::vector<int> checkpoints(int transitions) {
    std::vector<int> at{std::min(10, transitions)};
    for (int n = 500; n < transitions; n += 500)
        at.push_back(n);
    if (at.back() != transitions)
        at.push_back(transitions);
    return at;
}

struct Reading {
    int transition;
    long rssAnon; // kB, the lowest over the window before the transition
    long held;    // kB, RssAnon less malloc's free bytes, the lowest likewise; -1 where not known
    long heap;    // kB, -1 where not known (the mpv program)
};

struct Run {
    std::vector<Reading> readings;
    int transitions = 0; // reached
    double seconds = 0;
};

// RssAnon jumps by some 10 MB for a moment now and then, as a buffer of mpv's comes and goes:
// each reading is the lowest of those at the transitions just before it, which a lasting growth
// raises as well.
constexpr int rssWindow = 50;

// Records a reading whenever the transition count reaches the next checkpoint.
struct Meter {
    explicit Meter(int transitions) : at(checkpoints(transitions)) {}
    std::vector<int> at;
    std::vector<long> recent, recentHeld;
    Run run;
    void passed(int transition, long rss, long heap = -1, long free = -1) {
        run.transitions = transition;
        const auto keep = [](std::vector<long>& v, long value) {
            v.push_back(value);
            if (v.size() > size_t(rssWindow))
                v.erase(v.begin());
            return *std::min_element(v.begin(), v.end());
        };
        const long lowest = keep(recent, rss);
        const long lowestHeld = keep(recentHeld, free < 0 ? -1 : rss - free);
        if (run.readings.size() < at.size() && transition == at[run.readings.size()])
            run.readings.push_back({transition, lowest, lowestHeld, heap});
    }
    bool done() const { return run.readings.size() == at.size(); }
};

// The program as it runs: the main window bound on screen (the offscreen platform), its poll
// loop paced and woken as the program paces it, the engine started once the window shows, the
// default list in a program folder of its own. Each end seen by the poll loop starts the next
// row, round and round.
Run runProgram(const std::vector<std::string>& paths, int transitions, const fs::path& dir) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);

    const fs::path folder = dir / "program";
    fs::create_directories(folder);
    {
        std::ofstream list(folder / "Plist.m3u", std::ios::binary);
        for (const auto& p : paths)
            list << p << "\r\n";
        // Random play off, so the rows follow each other.
        std::ofstream(folder / "set.ini", std::ios::binary) << "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n";
    }

    toolkit::qt::QtClock clock;
    toolkit::qt::QtDesktop desktop(clock);
    toolkit::qt::QtFileSystem files;
    toolkit::qt::QtRandom random;
    auto* client = new QWidget;
    player::mpv::Options engine{.nullOutputs = true};
    engine.onReady = [&clock] { clock.releaseTicks(); };
    engine.onNews = [&clock] { clock.wake(); };
    auto real = std::make_unique<player::mpv::MpvPlayer>(client, engine);
    player::mpv::MpvPlayer& engineHost = *real;
    std::unique_ptr<player::PlacedPlayer> player = std::move(real);
    auto m = ui::makeMainWindow({desktop, files, random, clock}, *player);
    m->programFolder = folder.string();
    auto binding = std::make_unique<app::MainWindowBinding>(*m, desktop, client);
    clock.setPollPace(m->pollTimer, 100, 1000);
    clock.wakeOnActivity();
    clock.holdTicks(3000);

    Meter meter(transitions);
    int starts = 0;
    auto trackStart = m->titleList.onClick;
    m->titleList.onClick = [&] {
        trackStart();
        if (starts++ > 0)
            meter.passed(starts - 1, rssAnonKb(), heapInUseKb(), heapFreeKb());
    };
    const auto t0 = Clock::now();
    m->mainForm.load();
    engineHost.startEngine();
    const auto limit = t0 + std::chrono::duration<double>(transitions * 1.0 + 10);
    while (!meter.done() && !m->ended && Clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    meter.run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    clock.stop();
    player.reset();
    binding.reset();
    m.reset();
    return meter.run;
}

// The player alone: each end followed at once by the open of the next file.
Run runPlayer(const std::vector<std::string>& paths, int transitions, const fs::path&) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto p = player::mpv::createPlayer(&window, player::mpv::Options{.nullOutputs = true});
    Meter meter(transitions);
    const auto t0 = Clock::now();
    const auto limit = t0 + std::chrono::duration<double>(transitions * 1.0 + 10);
    p->open(paths[0]);
    for (int n = 1; !meter.done() && Clock::now() < limit; ++n) {
        while (p->playState() == player::PlayState::Playing && Clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        p->open(paths[size_t(n) % paths.size()]);
        meter.passed(n, rssAnonKb(), heapInUseKb(), heapFreeKb());
    }
    meter.run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return meter.run;
}

// The mpv program on the same list, looped, its memory read from outside at its track starts.
Run runMpv(const std::vector<std::string>& paths, int transitions, const fs::path& dir) {
    const fs::path list = dir / "list.m3u";
    {
        std::ofstream out(list);
        for (const auto& p : paths)
            out << p << "\n";
    }
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        const std::string playlist = "--playlist=" + list.string();
        execlp("mpv", "mpv", "--no-config", "--vo=null", "--ao=null", "--ao-null-buffer=0.05",
               "--audio-buffer=0.05", "--loop-playlist=inf", "--msg-level=all=no,term-msg=info",
               "--term-playing-msg=START-OF-TRACK", playlist.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipefd[1]);
    FILE* out = fdopen(pipefd[0], "r");
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    Meter meter(transitions);
    const auto t0 = Clock::now();
    char line[8192];
    int starts = 0;
    while (!meter.done() && std::fgets(line, sizeof line, out)) {
        if (std::strstr(line, "START-OF-TRACK") && starts++ > 0)
            meter.passed(starts - 1, rssAnonKb(status), -1);
    }
    meter.run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    kill(pid, SIGTERM);
    fclose(out);
    waitpid(pid, nullptr, 0);
    return meter.run;
}

std::string mb(long kb) {
    char buf[32];
    if (kb < 0)
        return "n/a";
    std::snprintf(buf, sizeof buf, "%.2f", kb / 1024.0);
    return buf;
}

std::string report(const char* who, const Run& run, int transitions, bool withGoal) {
    std::string text;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s: %d transitions in %.0f s\n", who, run.transitions,
                  run.seconds);
    text += buf;
    if (run.readings.empty())
        return text + "  (no figures)\n";
    text += "  (MB; RssAnon and RssAnon less malloc's free memory: the lowest of the 50 "
            "transitions before)\n";
    text += "  transition      RssAnon   RssAnon less free   heap in use\n";
    for (const Reading& r : run.readings) {
        std::snprintf(buf, sizeof buf, "  %10d   %10s   %17s   %11s\n", r.transition,
                      mb(r.rssAnon).c_str(), mb(r.held).c_str(), mb(r.heap).c_str());
        text += buf;
    }
    const auto from = std::find_if(run.readings.begin(), run.readings.end(),
                                   [](const Reading& r) { return r.transition == 1000; });
    const Reading& last = run.readings.back();
    if (from != run.readings.end() && last.transition > from->transition) {
        const double n = last.transition - from->transition;
        const auto growth = [&](const char* what, long a, long b, const char* goal) {
            if (a < 0 || b < 0)
                return;
            const double kb = double(b - a);
            std::snprintf(buf, sizeof buf,
                          "  %s growth, transition 1000 to %d: %+.2f MB (%+.0f bytes a "
                          "transition%s)\n",
                          what, last.transition, kb / 1024.0, kb * 1024.0 / n, goal);
            text += buf;
        };
        growth("RssAnon", from->rssAnon, last.rssAnon, withGoal ? "; goal under 0.5 MB" : "");
        growth("RssAnon less malloc's free memory", from->held, last.held, "");
        growth("heap in use", from->heap, last.heap, "");
    }
    if (run.transitions < transitions)
        text += "  (stopped before the last transition)\n";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessTold();
    const int transitions = argc > 1 ? std::max(20, std::atoi(argv[1])) : 3000;
    const int count = argc > 2 ? std::max(2, std::atoi(argv[2])) : 1000;
    const fs::path dir = fs::temp_directory_path() / ("pelumo-memory-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::vector<std::string> paths = makeFiles(dir, count);
    std::printf("memory over %d track changes, a list of %d wav files of %.2f s played round, "
                "null outputs\n",
                transitions, count, trackSeconds);
    std::fflush(stdout);

    // Each run in a process of its own, all at once: no run's memory shows in another's.
    const struct {
        const char* name;
        const char* who;
        Run (*run)(const std::vector<std::string>&, int, const fs::path&);
        bool withGoal;
    } runs[] = {{"program", "Pelumo (window handlers, poll loop, real player)", runProgram, true},
                {"player", "the player alone (open after each end)", runPlayer, false},
                {"mpv", "mpv --ao=null --vo=null, Pelumo's buffers, same list", runMpv, false}};
    if (argc > 3) {
        for (const auto& r : runs)
            if (std::strcmp(argv[3], r.name) == 0)
                std::printf(
                    "\n%s",
                    report(r.who, r.run(paths, transitions, dir), transitions, r.withGoal).c_str());
        fs::remove_all(dir);
        return 0;
    }

    std::vector<std::pair<pid_t, fs::path>> children;
    for (const auto& r : runs) {
        const fs::path out = dir / (std::string("report-") + r.name);
        const pid_t pid = fork();
        if (pid == 0) {
            // A run that hangs (a box nobody closes) ends by itself and prints nothing.
            alarm(unsigned(transitions) + 60);
            std::ofstream(out) << report(r.who, r.run(paths, transitions, dir), transitions,
                                         r.withGoal);
            std::fflush(nullptr);
            _exit(0);
        }
        children.emplace_back(pid, out);
    }
    for (const auto& [pid, out] : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream in(out);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::printf("\n%s", text.empty() ? "(a run printed nothing)\n" : text.c_str());
    }
    fs::remove_all(dir);
    return 0;
}
