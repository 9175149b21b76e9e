#pragma once

#include <functional>
#include <memory>
#include <string>

class QLockFile;

namespace toolkit::qt {

// The per-user lock that lets only one instance of the program run. The lock file lives in the
// folder that runtimeFolder() picks, which nobody else can write into, and is made with the mode
// of the program's own files. The lock is the system's lock on the open file (flock), which goes
// with the process that holds it: a lock file left behind by a crash, whatever it holds, does
// not keep a new instance out, and a live holder's does. Where no lock file can be made or
// locked, the program runs without the lock, and says so on stderr. The lock is released, and
// its file removed, when the object goes.
class InstanceLock {
public:
    explicit InstanceLock(const std::string& name);
    // For tests: the lock file "<name>.lock" in this folder; no lock at all for "".
    InstanceLock(const std::string& name, const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another live process holds the lock; true when this object now holds it, and
    // also when no lock file can be made or locked there at all.
    bool tryLock();
    // For the holder, called now and then: a lock file taken away while the program runs (a
    // cleaner of the runtime folder) is made again and locked, so that a later start still finds
    // this instance. False only when another instance holds the lock file made in its place.
    bool keep();
    const std::string& path() const { return path_; }
    // The folder the lock file is in now ("" for none).
    std::string folder() const;

private:
    bool lockNow();
    bool stillNamed() const;
    void release();

    std::string name_;
    std::function<std::string()> folder_;
    std::string path_;
    bool wanted_ = false;
#ifndef _WIN32
    int fd_ = -1;
#else
    std::unique_ptr<QLockFile> lock_;
#endif
};

// The folder of the per-user lock files: runtimeFolder() ("" when there is none).
std::string lockFolder();

} // namespace toolkit::qt
