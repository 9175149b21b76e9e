#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace toolkit::system {

// A file opened for reading only when it is a regular file. A FIFO, a socket, a device or a
// folder is refused at once: the file is opened without waiting (O_NONBLOCK, so that a FIFO with
// no writer does not hold the open up) and the open descriptor itself is examined, so that what
// is read is what was examined, whatever replaces the path in between. Reads then block as usual,
// which a regular file never makes wait for another process. Reads are at a given place and leave
// the file as it was, so that threads may share one open file (a const one).
class RegularFile {
public:
    RegularFile() = default;
    // Opens the file at this path (UTF-8); isOpen() tells whether it is a regular file now open.
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const;
    // Reads up to 'size' bytes from 'offset' on, fewer only at the end of the file; -1 on a read
    // error.
    long long readAt(char* buffer, std::size_t size, std::uint64_t offset) const;
    // The size the system gives, -1 when it gives none.
    std::int64_t size() const;
    enum class Whole { Read, Failed, TooLarge };
    // Appends the whole file to 'out', as long as it holds at most 'limit' bytes; a file
    // that holds more is not kept (TooLarge), nor one that fails to read. The size the system
    // gives is not relied on: some files (in /proc, /sys) say 0 or 4096 and read on and on.
    Whole readAll(std::string& out, std::size_t limit) const;

private:
    void close();
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace toolkit::system
