#include "toolkit/qt/qt_instance.h"

#include "toolkit/qt/qt_paths.h"

#include <QFileInfo>
#include <QThread>

namespace toolkit::qt {

std::string lockFolder() {
    return runtimeFolder();
}

InstanceLock::InstanceLock(const std::string& name) : InstanceLock(name, lockFolder()) {}

InstanceLock::InstanceLock(const std::string& name, const std::string& folder) {
    // Without a folder of its own the program runs unguarded; why was reported already.
    if (folder.empty())
        return;
    path_ = folder + "/" + name + ".lock";
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(path_));
    // Staleness is judged by the holder's process id only, never by the file's age: a program
    // that runs for days keeps its lock.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() {
    if (!lock_)
        return true;
    if (lock_->isLocked())
        return true;
    if (lock_->tryLock(0))
        return true;
    // A lock file that cannot be made at all (no such folder, no permission) says nothing of
    // another instance: the program then runs unguarded rather than not at all.
    if (lock_->error() != QLockFile::LockFailedError) {
        reportProblem("the instance lock " + path_ + " cannot be made; running without it");
        return true;
    }
    qint64 pid = 0;
    QString host, app;
    if (lock_->getLockInfo(&pid, &host, &app))
        return false;
    // The lock file says nothing of its holder: empty or garbage. A live holder writes its id
    // right after creating the file, so look again after a moment; if the file still names no
    // one, it was left by a crash. Removing it takes the file's native lock first, which a live
    // holder keeps, so a live lock is never removed.
    QThread::msleep(100);
    if (lock_->getLockInfo(&pid, &host, &app))
        return lock_->tryLock(0);
    lock_->removeStaleLockFile();
    if (lock_->tryLock(0))
        return true;
    // A file that names no holder and that this user may not write to (left by another user,
    // or made read-only) cannot be locked to be removed: it is no sign of another instance.
    // One that could be written to and stayed is locked by its live holder.
    if (!lock_->getLockInfo(&pid, &host, &app) &&
        !QFileInfo(QString::fromStdString(path_)).isWritable()) {
        reportProblem("the instance lock " + path_ +
                      " names no running program and cannot be removed; running without it");
        return true;
    }
    return false;
}

} // namespace toolkit::qt
