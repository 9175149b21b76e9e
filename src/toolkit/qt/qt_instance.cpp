#include "toolkit/qt/qt_instance.h"

#include "toolkit/qt/qt_files.h"
#include "toolkit/qt/qt_paths.h"

#include <QLockFile>
#include <QString>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace toolkit::qt {

namespace {

std::string lockPath(const std::string& folder, const std::string& name) {
    // Without a folder of its own the program runs unguarded; why was reported already.
    return folder.empty() ? std::string() : folder + "/" + name + ".lock";
}

} // namespace

std::string lockFolder() {
    return runtimeFolder();
}

InstanceLock::InstanceLock(const std::string& name) : name_(name), folder_(lockFolder) {
    path_ = lockPath(folder_(), name_);
}

InstanceLock::InstanceLock(const std::string& name, const std::string& folder)
    : name_(name), folder_([folder] { return folder; }), path_(lockPath(folder, name)) {}

InstanceLock::~InstanceLock() {
    release();
}

std::string InstanceLock::folder() const {
    return path_.empty() ? std::string() : path_.substr(0, path_.rfind('/'));
}

bool InstanceLock::tryLock() {
    if (path_.empty())
        return true;
    wanted_ = true;
    return lockNow();
}

#ifndef _WIN32

// A lock taken on a file that its last holder removed as it ended, between this open and the
// lock, guards nothing: the name must still lead to the locked file, or the open is tried again.
bool InstanceLock::lockNow() {
    if (fd_ >= 0)
        return true;
    const std::string unguarded = "; running without it";
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | flags, ownFileMode);
        // A file the user may only read (another user's, or made read-only) can be locked too.
        if (fd < 0 && errno == EACCES)
            fd = ::open(path_.c_str(), O_RDONLY | flags);
        if (fd < 0) {
            reportProblem("the instance lock " + path_ + " cannot be made (" +
                          std::strerror(errno) + ")" + unguarded);
            return true;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            reportProblem("the instance lock " + path_ + " is not a file" + unguarded);
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return false;
            reportProblem("the instance lock " + path_ + " cannot be locked (" +
                          std::strerror(error) + ")" + unguarded);
            return true;
        }
        fd_ = fd;
        if (stillNamed())
            return true;
        ::close(fd_);
        fd_ = -1;
    }
    reportProblem("the instance lock " + path_ + " keeps being replaced" + unguarded);
    return true;
}

bool InstanceLock::stillNamed() const {
    struct stat held {
    }, named{};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool InstanceLock::keep() {
    if (!wanted_ || stillNamed())
        return true;
    // The file this process locks has no name any more: a new one is made where it belongs now
    // (a runtime folder that went is replaced by the one a later start would choose).
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_ = lockPath(folder_(), name_);
    if (path_.empty())
        return true;
    if (lockNow())
        return true;
    reportProblem("the instance lock " + path_ +
                  " was taken away while this instance ran, and another one holds it now");
    return false;
}

void InstanceLock::release() {
    if (fd_ < 0)
        return;
    // Only the file this process locks is removed, never one made in its place.
    if (stillNamed())
        ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

#else

bool InstanceLock::lockNow() {
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(QString::fromStdString(path_));
        lock_->setStaleLockTime(0);
    }
    if (lock_->isLocked() || lock_->tryLock(0))
        return true;
    if (lock_->error() != QLockFile::LockFailedError) {
        reportProblem("the instance lock " + path_ + " cannot be made; running without it");
        return true;
    }
    return false;
}

bool InstanceLock::stillNamed() const {
    return true;
}

bool InstanceLock::keep() {
    return true;
}

void InstanceLock::release() {
    lock_.reset();
}

#endif

} // namespace toolkit::qt
