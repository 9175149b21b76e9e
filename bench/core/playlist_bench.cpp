// Prints how long the list reader takes for 100,000 and 1,000,000 lines, how much memory the
// items take beyond their text, and how long a drop of 10,000 files and an overwrite-save take.
// Headless: the core on the fake player and files in memory; the on-screen list is not included.

#include <malloc.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "playlist/list_files.h"
#include "support/harness.h"

namespace {

// Heap bytes in use, as the allocator reserves them for each block.
std::size_t liveBytes = 0;

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Paths differ in their number, while artists repeat after 997 and albums after 31: 1000 gives
// "C:\Music\Artist 3\Album 8\1000 Track title.mp3".
std::string pathOf(std::size_t i) {
    return "C:\\Music\\Artist " + std::to_string(i % 997) + "\\Album " + std::to_string(i % 31) +
           "\\" + std::to_string(i) + " Track title.mp3";
}

std::size_t textBytes(const std::vector<std::string>& items) {
    std::size_t n = 0;
    for (const auto& s : items)
        n += s.size();
    return n;
}

void readBench(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i)
        text += pathOf(i) + "\r\n";
    double best = 1e300;
    double perItem = 0;
    for (int round = 0; round < 3; ++round) {
        // A new harness each round, so the count check below sees the items of this round alone.
        support::Harness h;
        h.files.files["/l/big.m3u"] = text;
        auto file = h.files.openForRead("/l/big.m3u", toolkit::listFileLimits);
        // Taken once the text is stored and the file opened, so the difference is what the read
        // itself leaves allocated.
        const std::size_t before = liveBytes;
        const auto start = std::chrono::steady_clock::now();
        playlist::readList(h.m(), *file, playlist::ListReadMode::Add);
        best = std::min(best, msSince(start));
        const std::size_t added = liveBytes - before;
        // Counts characters, not capacity: terminators, spare capacity and the string objects
        // themselves all fall into the per-item overhead.
        const std::size_t text =
            textBytes(h.m().titleList.items()) + textBytes(h.m().pathList.items());
        // Both sides become double before the subtraction, as an unsigned difference would wrap if
        // it went below zero. Each round overwrites the figure, so the last one is printed, beside
        // the best time of the three.
        perItem = (static_cast<double>(added) - static_cast<double>(text)) /
                  static_cast<double>(h.m().titleList.listCount());
        // A read that lost or added items ends the run before its figures are printed.
        if (static_cast<std::size_t>(h.m().titleList.listCount()) != lines)
            std::abort();
    }
    std::printf("read %7zu lines: %8.1f ms (best of 3), %6.1f bytes per item beyond the text\n",
                lines, best, perItem);
}

void dropBench(std::size_t files, bool idle) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < files; ++i)
        paths.push_back("/home/u/Music/" + std::to_string(i) + " Track title.mp3");
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        support::Harness h;
        h.m().randomPlayItem.setChecked(false);
        if (!idle)
            h.player.setState(player::PlayState::Playing);
        // The dropped paths exist as empty files in the fake file system, entered before the clock
        // starts.
        for (const auto& p : paths)
            h.files.files[p] = "";
        toolkit::DragEvent drop;
        drop.data = {true, paths};
        const auto start = std::chrono::steady_clock::now();
        h.m().titleList.onDragDrop(drop);
        best = std::min(best, msSince(start));
    }
    std::printf("drop %6zu files%s: %8.1f ms (best of 3)\n", files,
                idle ? " on an idle player" : "", best);
}

void saveBench(std::size_t items) {
    support::Harness h;
    for (std::size_t i = 0; i < items; ++i) {
        h.m().playlist.append(pathOf(i), "t");
    }
    // Filling the list stays outside the time, which is of a single run, not a best of three.
    const auto start = std::chrono::steady_clock::now();
    h.m().saveListItem.click();
    std::printf("save %7zu items: %8.1f ms\n", items, msSince(start));
}

void release(void* p) noexcept {
    // Deleting null is legal and changes no count. The size has to be read before the free, after
    // which the block may no longer be examined.
    if (p)
        liveBytes -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
    // malloc(0) may return null, which would pass for exhausted memory here, so an empty request
    // takes one byte.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    // The usable size can exceed n, and release() subtracts the same measure, so the count
    // balances.
    liveBytes += malloc_usable_size(p);
    return p;
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}

int main() {
    readBench(100'000);
    readBench(1'000'000);
    dropBench(10'000, false);
    dropBench(10'000, true);
    saveBench(1'000'000);
}
