#pragma once

#include <QLockFile>

#include <memory>
#include <string>

namespace toolkit::qt {

// The per-user lock that lets only one instance of the program run. The lock file lives in the
// folder that runtimeFolder() picks, which nobody else can write into. A lock left behind by a
// process that has died, and an empty or unreadable lock file, do not keep a new instance out; a
// lock held by a live process does. Where no lock can be made or a lock file that names no one
// cannot be removed, the program runs without the lock, and says so on stderr. The lock is
// released when the object goes.
class InstanceLock {
public:
    explicit InstanceLock(const std::string& name);
    // For tests: the lock file "<name>.lock" in this folder; no lock at all for "".
    InstanceLock(const std::string& name, const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another live process holds the lock; true when this object now holds it, and
    // also when no lock file can be made there at all or one that names no holder stays.
    bool tryLock();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<QLockFile> lock_;
};

// The folder of the per-user lock files: runtimeFolder() ("" when there is none).
std::string lockFolder();

} // namespace toolkit::qt
