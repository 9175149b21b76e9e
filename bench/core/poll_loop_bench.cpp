// Cost of one poll tick on the headless core: a loaded window with a few rows, a track playing,
// the fake player. Prints the median time of one pollTimer tick, the share of one core that 200
// ticks a second take, and the heap allocations per tick in the steady state.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "shell/poll_loop.h"
#include "support/harness.h"

namespace {
std::atomic<long long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int ticksPerRun = 20000;
constexpr int runs = 21;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    support::Harness h;
    const std::string paths[] = {"/media/one.mp3", "/media/two.mp3", "/media/three.mp3",
                                 "/media/four.mp3", "/media/five.mp3"};
    std::string list;
    for (const std::string& p : paths) {
        h.files.files.emplace(p, std::string(1, 'x'));
        list.append(p).append("\r\n");
    }
    h.start("1200\r\n3000\r\n0\r\n0\r\n0\r\n1\r\n", list);
    h.clock.advance(20);
    if (h.player.playState() != player::PlayState::Playing || h.m().titleList.listIndex() < 0) {
        std::printf("setup failed: nothing plays\n");
        return 1;
    }

    window::MainWindow& m = h.m();
    std::vector<double> handlerNs, clockNs, allocsPerTick;
    for (int r = 0; r < runs; ++r) {
        h.player.calls.clear();
        h.player.calls.shrink_to_fit();
        h.player.calls.reserve(4 * ticksPerRun);
        const long long allocBefore = allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < ticksPerRun; ++i)
            shell::pollTick(m);
        const auto t1 = std::chrono::steady_clock::now();
        allocsPerTick.push_back(static_cast<double>(allocations.load() - allocBefore) /
                                ticksPerRun);
        handlerNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() /
                            ticksPerRun);

        // The same ticks through the clock, with the blink timer running beside them.
        h.player.calls.clear();
        const auto t2 = std::chrono::steady_clock::now();
        h.clock.advance(5.0 * ticksPerRun);
        const auto t3 = std::chrono::steady_clock::now();
        clockNs.push_back(std::chrono::duration<double, std::nano>(t3 - t2).count() / ticksPerRun);
    }

    const double tick = median(handlerNs);
    const double step = median(clockNs);
    std::printf("poll loop, %d runs of %d ticks, %d rows, playing\n", runs, ticksPerRun,
                static_cast<int>(std::size(paths)));
    std::printf("pollTimer tick (handler only):   %8.1f ns median, %.4f %% of a core at 200/s\n",
                tick, tick * 200 / 1e9 * 100);
    std::printf("5 ms clock step (with blink): %8.1f ns median, %.4f %% of a core at 200/s\n", step,
                step * 200 / 1e9 * 100);
    std::printf("heap allocations per tick:    %8.3f (the fake player's call log included)\n",
                median(allocsPerTick));
    std::printf("goal: under 0.5 %% of a core\n");
    return 0;
}
