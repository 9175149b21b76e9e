#pragma once

#include <QLockFile>

#include <memory>
#include <string>

namespace toolkit::qt {

// The per-user lock that lets only one instance of the program run. The lock file lives in the
// user's runtime folder (or a per-user folder under the temporary folder). A lock left behind by
// a process that has died, and an empty or unreadable lock file, do not keep a new instance out;
// a lock held by a live process does. The lock is released when the object goes.
class InstanceLock {
public:
    explicit InstanceLock(const std::string& name);
    // For tests: the lock file "<name>.lock" in this folder.
    InstanceLock(const std::string& name, const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another live process holds the lock; true when this object now holds it, and
    // also when no lock file can be made there at all.
    bool tryLock();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<QLockFile> lock_;
};

// The folder of the per-user lock files.
std::string lockFolder();

} // namespace toolkit::qt
