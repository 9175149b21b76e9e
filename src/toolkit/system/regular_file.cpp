/*
 * Opens a path for reading only if it leads to a regular file, and reads from it at explicit
 * offsets, with one implementation for Windows and one for POSIX systems. A constructor stores the
 * handle or descriptor only after every check has passed, so a refused path leaves the object in
 * its closed state, which isOpen() tells. The whole-file read is shared by both platforms and is
 * built on readAt(), whose short count is its sign that the file has ended. The object owns what
 * it opened: moving hands it over, and destruction closes it.
 */
#include "toolkit/system/regular_file.h"

#include <algorithm>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace toolkit::system {

namespace {

constexpr std::size_t chunkBytes = 64 * 1024;

#ifdef _WIN32
// Gives an empty string for an empty path and for malformed UTF-8 alike; the constructor takes
// either as a file that did not open.
std::wstring widePath(const std::string& utf8) {
    if (utf8.empty())
        return {};
    // The first call only measures. The length is passed explicitly, so no terminator is counted:
    // the 6 bytes of "é.txt" give 5 wide characters.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        out.data(), n);
    return out;
}
#endif

} // namespace

#ifdef _WIN32

RegularFile::RegularFile(const std::string& path) {
    const std::wstring wide = widePath(path);
    if (wide.empty())
        return;
    // Opening a named pipe that has no free instance fails rather than waits.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // A pipe or a device ("CON", "NUL", "COM1") opens as well; only a file on a disk is kept.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(h);
        return;
    }
    // INVALID_HANDLE_VALUE has been turned away above, so null alone can stand for "not open"
    // everywhere else.
    handle_ = h;
}

bool RegularFile::isOpen() const {
    return handle_ != nullptr;
}

long long RegularFile::readAt(char* buffer, std::size_t size, std::uint64_t offset) const {
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t where = offset + done;
        OVERLAPPED at{};
        // The 64-bit place is split into two halves: offset 0x100000005 gives Offset 5 and
        // OffsetHigh 1.
        at.Offset = static_cast<DWORD>(where & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, chunkBytes));
        if (!ReadFile(static_cast<HANDLE>(handle_), buffer + done, want, &got, &at)) {
            // A read that starts at or past the end can fail with this code; it ends the loop with
            // the bytes gathered so far, not with -1.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return static_cast<long long>(done);
}

std::int64_t RegularFile::size() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(static_cast<HANDLE>(handle_), &size) ? size.QuadPart : -1;
}

// Resetting the handle makes a second call harmless, as when the destructor runs after a move.
void RegularFile::close() {
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

#else

RegularFile::RegularFile(const std::string& path) {
    struct stat st {};
    // What the path names now: anything but a regular file is not even opened, since opening a
    // device can act on it (a tape rewinds, a serial line comes up).
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    int fd;
    // A signal can interrupt the open before it finishes; only that failure is tried again.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    // The path may have been replaced since the look above: the descriptor decides.
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        // fd_ is still -1 here, so the object reads as not open.
        return;
    }
    fd_ = fd;
}

bool RegularFile::isOpen() const {
    return fd_ >= 0;
}

long long RegularFile::readAt(char* buffer, std::size_t size, std::uint64_t offset) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, buffer + done, std::min(size - done, chunkBytes),
                                  static_cast<off_t>(offset + done));
        // An interrupted read is repeated from the same place. Any other error gives -1, even when
        // earlier rounds had already filled part of the buffer.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

std::int64_t RegularFile::size() const {
    struct stat st {};
    // With no file open, fstat fails on descriptor -1 and the answer is -1 as well.
    return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

void RegularFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this test, assigning an object to itself would close its own file.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

#endif

RegularFile::~RegularFile() {
    close();
}

RegularFile::Whole RegularFile::readAll(std::string& out, std::size_t limit) const {
    if (!isOpen())
        return Whole::Failed;
    // Text already in 'out' counts neither toward the limit nor toward the file offset, and every
    // failure cuts back to this length.
    const std::size_t start = out.size();
    for (;;) {
        const std::size_t at = out.size();
        // Checked before each further chunk, so an endless file stops soon after the limit: with a
        // limit of 100000, two full chunks make 131072 and end it.
        if (at - start > limit) {
            out.resize(start);
            return Whole::TooLarge;
        }
        out.resize(at + chunkBytes);
        const long long n = readAt(out.data() + at, chunkBytes, at - start);
        if (n < 0) {
            out.resize(start);
            return Whole::Failed;
        }
        out.resize(at + static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < chunkBytes)
            break;
    }
    // The last, short chunk can also cross the limit: 120000 bytes against 100000 arrive as 65536
    // and 54464, and leave the loop before the check at its top.
    if (out.size() - start > limit) {
        out.resize(start);
        return Whole::TooLarge;
    }
    return Whole::Read;
}

} // namespace toolkit::system
