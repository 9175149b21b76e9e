#include "toolkit/qt/qt_instance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace toolkit::qt {

std::string lockFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir().mkpath(runtime))
        return runtime.toStdString();
#ifdef Q_OS_UNIX
    const QString own = QDir::tempPath() + QStringLiteral("/pelumo-%1").arg(::getuid());
#else
    const QString own = QDir::tempPath() + QStringLiteral("/pelumo");
#endif
    QDir().mkpath(own);
    QFile::setPermissions(own,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return own.toStdString();
}

InstanceLock::InstanceLock(const std::string& name) : InstanceLock(name, lockFolder()) {}

InstanceLock::InstanceLock(const std::string& name, const std::string& folder)
    : path_(folder + "/" + name + ".lock"),
      lock_(std::make_unique<QLockFile>(QString::fromStdString(path_))) {
    // Staleness is judged by the holder's process id only, never by the file's age: a program
    // that runs for days keeps its lock.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() {
    if (lock_->isLocked())
        return true;
    if (lock_->tryLock(0))
        return true;
    // A lock file that cannot be made at all (no such folder, no permission) says nothing of
    // another instance: the program then runs unguarded rather than not at all.
    if (lock_->error() != QLockFile::LockFailedError)
        return true;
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
    return lock_->tryLock(0);
}

} // namespace toolkit::qt
