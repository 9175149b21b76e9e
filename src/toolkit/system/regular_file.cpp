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
std::wstring widePath(const std::string& utf8) {
    if (utf8.empty())
        return {};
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
    handle_ = h;
}

bool RegularFile::isOpen() const {
    return handle_ != nullptr;
}

long long RegularFile::read(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, chunkBytes));
        if (!ReadFile(static_cast<HANDLE>(handle_), buffer + done, want, &got, nullptr))
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return static_cast<long long>(done);
}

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
        return;
    }
    fd_ = fd;
}

bool RegularFile::isOpen() const {
    return fd_ >= 0;
}

long long RegularFile::read(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_, buffer + done, std::min(size - done, chunkBytes));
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

void RegularFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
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

bool RegularFile::readAll(std::string& out) {
    if (!isOpen())
        return false;
    for (;;) {
        const std::size_t at = out.size();
        out.resize(at + chunkBytes);
        const long long n = read(out.data() + at, chunkBytes);
        if (n < 0) {
            out.resize(at);
            return false;
        }
        out.resize(at + static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < chunkBytes)
            return true;
    }
}

} // namespace toolkit::system
