// Figures of the file service on long list files: reading 100000 lines in UTF-8, in CP932 (each
// line first tried as UTF-8), and writing them back atomically; a list whose one line is 10 MB
// long (skipped as longer than any path), in UTF-8 and as bytes that are not UTF-8, beside the
// plain read of the same bytes. Prints medians of five runs in milliseconds; asserts nothing.
//
//   bench_list_file_bench [lines]     (default 100000)
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/qt/qt_files.h"
#include "toolkit/system/regular_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sorts its own copy. An even count gives the upper of the two middle values, and an empty list
// gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Calls f five times and returns the third smallest time, so one slow first run doesn't move the
// figure. f must bear repeating: the writes replace the same file and the reads add to the same
// sum.
template <class F> double timed(F&& f) {
    std::vector<double> ms;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(ms);
}

std::size_t readAll(toolkit::qt::QtFileSystem& fs, const std::string& path) {
    std::size_t bytes = 0;
    auto reader = fs.openForRead(path, toolkit::listFileLimits);
    while (!reader->atEnd())
        bytes += reader->readLine().size();
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const std::string utf8Path = dir.filePath("utf8.m3u").toStdString();
    const std::string sjisPath = dir.filePath("cp932.m3u").toStdString();

    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "C:\\音楽\\アルバム " + std::to_string(i / 12) + "\\曲名 " + std::to_string(i) +
                ".mp3\r\n";
    text += "\r\n";

    toolkit::qt::QtFileSystem utf8("UTF-8");
    toolkit::qt::QtFileSystem cp932("CP932");
    cp932.writeWhole(sjisPath, text);

    std::size_t sink = 0;
    const double write = timed([&] { utf8.writeWhole(utf8Path, text); });
    const double readUtf8 = timed([&] { sink += readAll(utf8, utf8Path); });
    const double readFallback = timed([&] { sink += readAll(utf8, sjisPath); });
    const double readCp932 = timed([&] { sink += readAll(cp932, sjisPath); });

    std::printf("list file of %d lines, %.1f MB\n", lines, double(text.size()) / 1e6);
    std::printf("  write (atomic, UTF-8)            %8.1f ms\n", write);
    std::printf("  read UTF-8 in a UTF-8 locale     %8.1f ms\n", readUtf8);
    std::printf("  read CP932 in a UTF-8 locale     %8.1f ms  (fallback on every line)\n",
                readFallback);
    std::printf("  read CP932 in a CP932 locale     %8.1f ms\n", readCp932);

    const std::string longPath = dir.filePath("long.m3u").toStdString();
    const std::string longBinary = dir.filePath("long-binary.m3u").toStdString();
    utf8.writeWhole(longPath, "/m/a.mp3\r\n/" + std::string(10'000'000, 'x') + "\r\n/m/b.mp3\r\n");
    utf8.writeWhole(longBinary, "/m/a.mp3\r\n/" + std::string(10'000'000, '\x81') + "\r\n");
    const auto plainRead = [&sink](const std::string& path) {
        toolkit::system::RegularFile file(path);
        std::string bytes;
        file.readAll(bytes, std::string::npos);
        sink += bytes.size();
    };
    const double plain = timed([&] { plainRead(longPath); });
    const double longUtf8 = timed([&] { sink += readAll(utf8, longPath); });
    const double longNotUtf8 = timed([&] { sink += readAll(utf8, longBinary); });
    std::printf("list file with a line of 10 MB\n");
    std::printf("  the bytes read whole             %8.1f ms\n", plain);
    std::printf("  read through the file service    %8.1f ms  (%.2fx)\n", longUtf8,
                plain > 0 ? longUtf8 / plain : 0);
    std::printf("  the same, not UTF-8              %8.1f ms  (%.2fx)\n", longNotUtf8,
                plain > 0 ? longNotUtf8 / plain : 0);
    return sink == 0;
}
