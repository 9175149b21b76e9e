#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"
#include "toolkit/qt/qt_instance.h"
#include "toolkit/qt/qt_paths.h"

using toolkit::qt::InstanceLock;

namespace {

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The id of a process that has just ended, so that no process runs under it.
qint64 deadPid() {
    QProcess p;
    p.start("true", {});
    EXPECT_TRUE(p.waitForFinished(10000));
    return p.processId() ? p.processId() : 999999;
}

QString selfPath() {
    return QFileInfo("/proc/self/exe").symLinkTarget();
}

// Makes a folder with exactly this mode and returns its path.
std::string mkdir(const std::string& path, mode_t mode) {
    EXPECT_EQ(::mkdir(path.c_str(), mode), 0) << path;
    ::chmod(path.c_str(), mode);
    return path;
}

} // namespace

TEST(InstanceLock, ASecondLockFailsWhileTheFirstIsHeldAndSucceedsAfter) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    auto first = std::make_unique<InstanceLock>("pelumo", folder);
    ASSERT_TRUE(first->tryLock());
    EXPECT_TRUE(first->tryLock());
    InstanceLock second("pelumo", folder);
    EXPECT_FALSE(second.tryLock());
    InstanceLock other("another", folder);
    EXPECT_TRUE(other.tryLock());
    first.reset();
    EXPECT_TRUE(second.tryLock());
}

TEST(InstanceLock, LeftoverLockFilesDoNotBlockAStart) {
    struct Case {
        const char* what;
        QByteArray content;
    };
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const std::vector<Case> cases = {
        {"dead holder", QByteArray::number(deadPid()) + "\nqt_tests\n" + host + "\n"},
        {"empty", ""},
        {"garbage", "\x01\x02 not a lock \xFF\n\n"},
        {"pid zero", "0\npelumo\n" + host + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        InstanceLock lock("pelumo", dir.path().toStdString());
        put(QString::fromStdString(lock.path()), c.content);
        EXPECT_TRUE(lock.tryLock());
        // The recovered lock is a real one.
        InstanceLock second("pelumo", dir.path().toStdString());
        EXPECT_FALSE(second.tryLock());
    }
}

TEST(InstanceLock, AFolderWhereNoLockCanBeMadeDoesNotKeepTheProgramFromStarting) {
    QTemporaryDir dir;
    put(dir.filePath("file"), "x");
    InstanceLock lock("pelumo", dir.filePath("file").toStdString());
    EXPECT_TRUE(lock.tryLock());
}

TEST(InstanceLock, TheDefaultFolderIsPerUserAndPrivate) {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    {
        InstanceLock lock("pelumo");
        EXPECT_EQ(lock.path(), runtime.path().toStdString() + "/pelumo.lock");
        EXPECT_TRUE(lock.tryLock());
        EXPECT_TRUE(QFile::exists(QString::fromStdString(lock.path())));
    }
    EXPECT_FALSE(QFile::exists(runtime.path() + "/pelumo.lock"));
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

// How long the children of the tests below may take, loaded machine and all, to get where they
// report; only a fault comes near it.
constexpr int kChildDeadlineMs = 60000;

// Waits until the file exists; false when the deadline passes first.
bool waitForFile(const QString& path, int deadlineMs) {
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path)) {
        if (t.elapsed() > deadlineMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Run as a child by the test below: says it is ready, waits for the start signal, tries the lock,
// reports, and the winner holds the lock until told to stop.
TEST(InstanceLockChild, DISABLED_TryAndHold) {
    const QString folder = qEnvironmentVariable("PELUMO_LOCK_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP();
    fputs("ready\n", stdout);
    fflush(stdout);
    ASSERT_TRUE(waitForFile(folder + "/go", kChildDeadlineMs));
    InstanceLock lock("pelumo", folder.toStdString());
    const bool won = lock.tryLock();
    fputs(won ? "won\n" : "lost\n", stdout);
    fflush(stdout);
    if (won) {
        ASSERT_TRUE(waitForFile(folder + "/stop", kChildDeadlineMs));
    }
}

// Reads every child's output until each has written one of the words; false when the deadline
// passes first.
bool readUntilEachSays(std::vector<std::unique_ptr<QProcess>>& children,
                       std::vector<QByteArray>& outputs, const std::vector<QByteArray>& words) {
    const auto said = [&words](const QByteArray& out) {
        return std::any_of(words.begin(), words.end(),
                           [&out](const QByteArray& w) { return out.contains(w); });
    };
    QElapsedTimer t;
    t.start();
    for (std::size_t i = 0; i < children.size(); ++i) {
        while (!said(outputs[i])) {
            if (t.elapsed() > kChildDeadlineMs)
                return false;
            children[i]->waitForReadyRead(100);
            outputs[i] += children[i]->readAllStandardOutput();
        }
    }
    return true;
}

TEST(InstanceLock, TwentyStartsAtOnceLeaveExactlyOneHolder) {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELUMO_LOCK_FOLDER", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 20; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(selfPath(), {"--gtest_also_run_disabled_tests",
                              "--gtest_filter=InstanceLockChild.DISABLED_TryAndHold"});
        children.push_back(std::move(p));
    }
    std::vector<QByteArray> outputs(children.size());
    // Every child waits at the start line before the signal: they all try the lock at once.
    EXPECT_TRUE(readUntilEachSays(children, outputs, {"ready\n"})) << "not all children started";
    put(dir.path() + "/go", "");
    EXPECT_TRUE(readUntilEachSays(children, outputs, {"won\n", "lost\n"}))
        << "not all children tried the lock";
    put(dir.path() + "/stop", "");
    int won = 0, lost = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        QProcess& p = *children[i];
        if (!p.waitForFinished(kChildDeadlineMs)) {
            ADD_FAILURE() << "child " << i << " still runs";
            p.kill();
            p.waitForFinished(10000);
        }
        outputs[i] += p.readAllStandardOutput();
        won += outputs[i].contains("won\n");
        lost += outputs[i].contains("lost\n");
        EXPECT_EQ(p.exitCode(), 0) << "child " << i << ": " << outputs[i].toStdString();
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, 19);
}

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool isRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A user other than this one, for folders that must belong to someone else; 0 when this process
// cannot give a file away (it is not root).
uid_t otherUser() {
    return ::geteuid() == 0 ? 65534 : 0;
}

} // namespace

// $XDG_RUNTIME_DIR is used only when it is a real folder of this user's that nobody else can
// enter; in every other case the lock goes to pelumo/run in the cache folder, and the runtime
// folder is left as it was.
TEST(RuntimeFolder, TheRuntimeDirIsUsedOnlyWhenItIsPrivate) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& base)> xdg; // makes it, returns the value
        bool used;
        mode_t mode = 0700; // what the runtime folder's mode is afterwards
    };
    const std::vector<Case> cases = {
        {"private", [](const std::string& b) { return mkdir(b + "/rt", 0700); }, true},
        {"unset", [](const std::string&) { return std::string(); }, false, 0},
        {"open to others", [](const std::string& b) { return mkdir(b + "/rt", 0755); }, false,
         0755},
        {"open to the group", [](const std::string& b) { return mkdir(b + "/rt", 0770); }, false,
         0770},
        {"a link to a private folder",
         [](const std::string& b) {
             mkdir(b + "/real", 0700);
             EXPECT_EQ(::symlink((b + "/real").c_str(), (b + "/rt").c_str()), 0);
             return b + "/rt";
         },
         false, 0},
        {"missing", [](const std::string& b) { return b + "/rt"; }, false, 0},
        {"relative", [](const std::string&) { return std::string("rt"); }, false, 0},
        {"a file",
         [](const std::string& b) {
             put(QString::fromStdString(b + "/rt"), "x");
             ::chmod((b + "/rt").c_str(), 0700);
             return b + "/rt";
         },
         false, 0700},
        {"another user's",
         [](const std::string& b) {
             const std::string rt = mkdir(b + "/rt", 0700);
             if (otherUser()) {
                 EXPECT_EQ(::chown(rt.c_str(), otherUser(), otherUser()), 0);
             }
             return rt;
         },
         !otherUser()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        const std::string xdg = c.xdg(base);
        const std::string cache = base + "/cache";
        const std::string got = toolkit::qt::runtimeFolderFor(xdg, cache);
        if (c.used) {
            EXPECT_EQ(got, xdg);
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(cache + "/pelumo/run")));
        } else {
            EXPECT_EQ(got, cache + "/pelumo/run");
            EXPECT_TRUE(isRealFolder(got));
            EXPECT_EQ(modeOf(got), 0700u);
        }
        if (!xdg.empty() && xdg.front() == '/' && c.mode != 0) {
            EXPECT_EQ(modeOf(xdg), c.mode);
        }
    }
}

// pelumo/run in the cache folder is made 0700, closed to others if it was open, and whatever
// else stands in its place (a link, a file) is replaced by a real folder; what a link pointed to
// stays as it was.
TEST(RuntimeFolder, TheFolderInTheCacheIsMadePrivate) {
    struct Case {
        const char* what;
        std::function<void(const std::string& run, const std::string& base)> plant;
        bool usable = true;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string&, const std::string&) {}},
        {"open to others", [](const std::string& run, const std::string&) { mkdir(run, 0777); }},
        {"a link to another folder",
         [](const std::string& run, const std::string& b) {
             mkdir(b + "/elsewhere", 0755);
             EXPECT_EQ(::symlink((b + "/elsewhere").c_str(), run.c_str()), 0);
         }},
        {"a dangling link",
         [](const std::string& run, const std::string& b) {
             EXPECT_EQ(::symlink((b + "/gone").c_str(), run.c_str()), 0);
         }},
        {"a file",
         [](const std::string& run, const std::string&) { put(QString::fromStdString(run), "x"); }},
        {"another user's folder with something in it",
         [](const std::string& run, const std::string&) {
             mkdir(run, 0700);
             put(QString::fromStdString(run + "/pelumo.lock"), "x");
             if (otherUser()) {
                 EXPECT_EQ(::chown(run.c_str(), otherUser(), otherUser()), 0);
             }
         },
         !otherUser()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string base = dir.path().toStdString();
        const std::string cache = base + "/cache";
        const std::string run = cache + "/pelumo/run";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache + "/pelumo")));
        c.plant(run, base);
        const std::string got = toolkit::qt::runtimeFolderFor("", cache);
        if (!c.usable) {
            EXPECT_EQ(got, "");
            continue;
        }
        EXPECT_EQ(got, run);
        EXPECT_TRUE(isRealFolder(run));
        EXPECT_EQ(modeOf(run), 0700u);
        EXPECT_EQ(modeOf(base + "/elsewhere"),
                  QFileInfo::exists(QString::fromStdString(base + "/elsewhere")) ? 0755u : 0u);
    }
    EXPECT_EQ(toolkit::qt::runtimeFolderFor("", ""), "");
    EXPECT_EQ(toolkit::qt::runtimeFolderFor("", "relative/cache"), "");
}

// Without a folder there is no lock: the program runs unguarded.
TEST(InstanceLock, NoFolderMeansNoLock) {
    InstanceLock lock("pelumo", "");
    EXPECT_EQ(lock.path(), "");
    EXPECT_TRUE(lock.tryLock());
}

// A lock file that names no holder and that this user cannot write to (another user's, or made
// read-only) cannot be taken over; the program runs without the lock instead of taking it for
// another instance.
TEST(InstanceLock, AnUnremovableLockThatNamesNoOneDoesNotKeepTheProgramOut) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    put(dir.filePath("pelumo.lock"), "\x01 garbage");
    ASSERT_EQ(::chmod((folder + "/pelumo.lock").c_str(), 0444), 0);
    const auto attempt = [&folder] {
        InstanceLock lock("pelumo", folder);
        return lock.tryLock();
    };
    if (!otherUser()) {
        EXPECT_TRUE(attempt());
        return;
    }
    // Root may write to any file: the lock is tried by another user, whose folder it is.
    ASSERT_EQ(::chown(folder.c_str(), otherUser(), otherUser()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(otherUser()) != 0 || ::setuid(otherUser()) != 0)
            ::_exit(2);
        ::_exit(attempt() ? 0 : 1);
    }
    int status = 0;
    ASSERT_TRUE(support::waitForChild(child, status, std::chrono::seconds(60)))
        << "the other user's attempt still runs after 60 s";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: taken for another instance; 2: no other user";
}

// The lock file is the user's alone, whatever the umask.
TEST(InstanceLock, TheLockFileIsTheUsersAlone) {
    QTemporaryDir dir;
    const mode_t saved = ::umask(0);
    InstanceLock lock("pelumo", dir.path().toStdString());
    EXPECT_TRUE(lock.tryLock());
    ::umask(saved);
    EXPECT_EQ(modeOf(lock.path()), 0600u);
}

// A cleaner of the runtime folder takes the lock file away while the program runs: the holder
// makes it again, and a later start finds it held. Where a start came in between and holds the
// new one, the first says so, and its end leaves that start's file in place.
TEST(InstanceLock, ALockFileTakenAwayIsMadeAgainByItsHolder) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/pelumo.lock";
    auto first = std::make_unique<InstanceLock>("pelumo", folder);
    ASSERT_TRUE(first->tryLock());
    EXPECT_TRUE(first->keep());
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(first->keep());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_FALSE(InstanceLock("pelumo", folder).tryLock());

    // Taken away again, and a start comes before the holder looks.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    auto second = std::make_unique<InstanceLock>("pelumo", folder);
    ASSERT_TRUE(second->tryLock());
    struct stat made {};
    ASSERT_EQ(::lstat(path.c_str(), &made), 0);
    EXPECT_FALSE(first->keep());
    first.reset();
    struct stat left {};
    ASSERT_EQ(::lstat(path.c_str(), &left), 0);
    EXPECT_EQ(left.st_ino, made.st_ino);
    EXPECT_FALSE(InstanceLock("pelumo", folder).tryLock());
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}
