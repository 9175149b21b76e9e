#include "toolkit/qt/qt_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>
#include <set>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef PELUMO_INSTALL_BINDIR
#define PELUMO_INSTALL_BINDIR ""
#endif

namespace toolkit::qt {

namespace {

// The same folder by another spelling (a link, "..", a trailing slash) counts as the same.
bool sameFolder(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    const QFileInfo left(QString::fromStdString(a)), right(QString::fromStdString(b));
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return QDir::cleanPath(left.absoluteFilePath()) == QDir::cleanPath(right.absoluteFilePath());
}

// Whether set.ini or Plist.m3u is there.
bool holdsOwnFiles(const std::string& folder) {
    if (folder.empty())
        return false;
    const QDir dir(QString::fromStdString(folder));
    return QFileInfo::exists(dir.filePath(QStringLiteral("set.ini"))) ||
           QFileInfo::exists(dir.filePath(QStringLiteral("Plist.m3u")));
}

} // namespace

#ifdef Q_OS_UNIX
namespace {

enum class FolderState { Private, Missing, Refused };

// Looks at the folder itself, never at what a symbolic link in its place points to, through the
// open folder, so that what is examined is what the path names. 'tighten': a folder of the
// user's that others may enter is closed to them instead of refused.
FolderState examineFolder(const std::string& path, bool tighten, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (error == ENOENT)
            return FolderState::Missing;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            why = "is a symbolic link";
        else if (error == ENOTDIR)
            why = "is not a folder";
        else
            why = std::string("cannot be opened (") + std::strerror(error) + ")";
        return FolderState::Refused;
    }
    struct stat st {};
    FolderState state = FolderState::Private;
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot be examined (") + std::strerror(errno) + ")";
        state = FolderState::Refused;
    } else if (st.st_uid != ::geteuid()) {
        why = "belongs to another user";
        state = FolderState::Refused;
    } else if ((st.st_mode & 077) != 0 && !(tighten && ::fchmod(fd, 0700) == 0)) {
        why = "is open to other users";
        state = FolderState::Refused;
    }
    ::close(fd);
    return state;
}

// Takes away what stands at the path: a link or a file, or an empty folder.
bool removeEntry(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) == 0 : ::unlink(path.c_str()) == 0;
}

// "pelumo/run" in the cache folder, made if missing. Whatever else stands there is in the user's
// own cache folder, so it is taken away and the folder made anew.
std::string folderInCache(const std::string& cacheFolder) {
    if (cacheFolder.empty() || cacheFolder.front() != '/') {
        reportProblem("there is no cache folder for the instance lock; running without one");
        return {};
    }
    const std::string parent = cacheFolder + "/pelumo";
    const std::string run = parent + "/run";
    QDir().mkpath(QString::fromStdString(parent));
    std::string why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::mkdir(run.c_str(), 0700) != 0 && errno != EEXIST) {
            why = std::string("cannot be made (") + std::strerror(errno) + ")";
            break;
        }
        why.clear();
        const FolderState state = examineFolder(run, true, why);
        if (state == FolderState::Private)
            return run;
        if (state == FolderState::Missing)
            why = "vanished while it was being made";
        if (attempt == 0 && !removeEntry(run))
            break;
    }
    reportProblem(run + " " + why + " and cannot be replaced; running without an instance lock");
    return {};
}

} // namespace
#endif

void reportProblem(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::lock_guard lock(mutex);
    if (reported.insert(text).second)
        std::fprintf(stderr, "pelumo: %s\n", text.c_str());
}

std::string runtimeFolderFor(const std::string& xdgRuntimeDir, const std::string& cacheFolder) {
#ifdef Q_OS_UNIX
    if (xdgRuntimeDir.empty())
        return folderInCache(cacheFolder);
    std::string why;
    if (xdgRuntimeDir.front() != '/') {
        why = "is not an absolute path";
    } else {
        switch (examineFolder(xdgRuntimeDir, false, why)) {
        case FolderState::Private:
            return xdgRuntimeDir;
        case FolderState::Missing:
            why = "does not exist";
            break;
        case FolderState::Refused:
            break;
        }
    }
    const std::string instead = folderInCache(cacheFolder);
    reportProblem("XDG_RUNTIME_DIR " + xdgRuntimeDir + " " + why +
                  "; the instance lock is kept in " +
                  (instead.empty() ? std::string("no folder") : instead) + " instead");
    return instead;
#else
    // Per-user folders that only the user can reach.
    const std::string folder = xdgRuntimeDir.empty() ? cacheFolder + "/pelumo/run" : xdgRuntimeDir;
    if (cacheFolder.empty() || !QDir().mkpath(QString::fromStdString(folder)))
        return {};
    return folder;
#endif
}

std::string runtimeFolder() {
#ifdef Q_OS_UNIX
    const std::string xdg = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
#else
    const std::string xdg;
#endif
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return runtimeFolderFor(xdg, QDir::cleanPath(cache).toStdString());
}

std::string stateFolderFor(const std::string& xdgStateHome, const std::string& home) {
    // A relative $XDG_STATE_HOME is invalid and is ignored, as the base-directory rules say.
    if (!xdgStateHome.empty() && xdgStateHome.front() == '/')
        return QDir::cleanPath(QString::fromStdString(xdgStateHome + "/pelumo")).toStdString();
    if (home.empty() || home.front() != '/')
        return {};
    return QDir::cleanPath(QString::fromStdString(home + "/.local/state/pelumo")).toStdString();
}

std::string stateFolder() {
    const std::string folder = stateFolderFor(qEnvironmentVariable("XDG_STATE_HOME").toStdString(),
                                              qEnvironmentVariable("HOME").toStdString());
    if (folder.empty())
        return {};
    // The parents as the user's umask makes them, the program's own folder for the user alone.
    const QFileInfo info(QString::fromStdString(folder));
    QDir().mkpath(info.absolutePath());
#ifdef Q_OS_UNIX
    ::mkdir(folder.c_str(), 0700);
#else
    QDir().mkpath(info.absoluteFilePath());
#endif
    return folder;
}

bool folderWritable(const std::string& folder) {
    if (folder.empty())
        return false;
    const QString probe =
        QString::fromStdString(folder) +
        QStringLiteral("/.pelumo-probe-%1").arg(QCoreApplication::applicationPid());
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write("x", 1) == 1 && file.flush();
    file.close();
    return QFile::remove(probe) && written;
}

std::string installFolder() {
    return PELUMO_INSTALL_BINDIR;
}

std::string programFolderFor(const std::string& executableFolder, const std::string& installedIn) {
    // The installed program's folder is shared by every user and belongs to the package manager;
    // root can write there, but nothing of a user's belongs in it.
    const bool beside = !sameFolder(executableFolder, installedIn) && !executableFolder.empty();
    if (beside && folderWritable(executableFolder))
        return executableFolder;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const std::string configFolder = config.isEmpty() ? "" : QDir::cleanPath(config).toStdString();
    // A folder that cannot be written may still hold the user's files (a home mounted read-only,
    // a copy on a read-only disk): they are read where they are, and only their writes fail. The
    // configuration folder goes first when it holds them, since the runs before kept them there.
    if (beside && !holdsOwnFiles(configFolder) && holdsOwnFiles(executableFolder))
        return executableFolder;
    if (configFolder.empty())
        return {};
    // Where it cannot be made (a read-only home), it is still where the files belong.
    QDir().mkpath(config);
    return configFolder;
}

std::string programFolder() {
    return programFolderFor(QDir::cleanPath(QCoreApplication::applicationDirPath()).toStdString());
}

} // namespace toolkit::qt
