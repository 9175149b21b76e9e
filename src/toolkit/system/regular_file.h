#pragma once

#include <cstddef>
#include <string>

namespace toolkit::system {

// A file opened for reading only when it is a regular file. A FIFO, a socket, a device or a
// folder is refused at once: the file is opened without waiting (O_NONBLOCK, so that a FIFO with
// no writer does not hold the open up) and the open descriptor itself is examined, so that what
// is read is what was examined, whatever replaces the path in between. Reads then block as usual,
// which a regular file never makes wait for another process.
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
    // Reads up to 'size' bytes, fewer only at the end of the file; -1 on a read error.
    long long read(char* buffer, std::size_t size);
    // Appends the rest of the file to 'out'; false on a read error.
    bool readAll(std::string& out);

private:
    void close();
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace toolkit::system
