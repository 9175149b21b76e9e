#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/qt/qt_instance.h"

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

// Run as a child by the test below: waits for the start signal, tries the lock, reports, and the
// winner holds the lock until told to stop.
TEST(InstanceLockChild, DISABLED_TryAndHold) {
    const QString folder = qEnvironmentVariable("PELUMO_LOCK_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP();
    for (int i = 0; i < 10000 && !QFile::exists(folder + "/go"); ++i)
        QThread::msleep(1);
    InstanceLock lock("pelumo", folder.toStdString());
    const bool won = lock.tryLock();
    fputs(won ? "won\n" : "lost\n", stdout);
    fflush(stdout);
    if (!won)
        return;
    for (int i = 0; i < 20000 && !QFile::exists(folder + "/stop"); ++i)
        QThread::msleep(1);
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
    for (auto& p : children)
        ASSERT_TRUE(p->waitForStarted(10000));
    QThread::msleep(300);
    put(dir.path() + "/go", "");
    int won = 0, lost = 0;
    for (auto& p : children) {
        QByteArray out;
        for (int i = 0; i < 200 && !out.contains("won\n") && !out.contains("lost\n"); ++i) {
            p->waitForReadyRead(100);
            out += p->readAllStandardOutput();
        }
        won += out.contains("won\n");
        lost += out.contains("lost\n");
    }
    put(dir.path() + "/stop", "");
    for (auto& p : children) {
        if (!p->waitForFinished(10000)) {
            p->kill();
            p->waitForFinished();
        }
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, 19);
}
