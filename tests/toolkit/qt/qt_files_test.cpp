#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QScopeGuard>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "toolkit/failure.h"
#include "toolkit/qt/qt_files.h"
#include "toolkit/qt/qt_paths.h"

namespace {

using toolkit::qt::QtFileSystem;

// Gives the bytes undecoded. A file that cannot be opened gives a marker text, which keeps a
// missing file apart from an empty one in comparisons.
std::string slurp(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// Returns void because the ASSERT macros leave the function with a plain return; a failure is
// recorded, but the calling test goes on.
void put(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

std::vector<std::string> readAll(QtFileSystem& fs, const std::string& path) {
    std::vector<std::string> lines;
    auto r = fs.openForRead(path, toolkit::listFileLimits);
    while (!r->atEnd())
        lines.push_back(r->readLine());
    return lines;
}

// Runs a system command that the test needs (mount, umount); true when it succeeded.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started. After the kill, the second wait lets the
    // process end before p is destroyed.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A small tmpfs mounted for one test and unmounted after it.
class Mount {
public:
    // dir_ is declared before mounted_ and so is ready when the mount command uses it. For a user
    // other than root the command is not even tried, and mounted() is false.
    Mount(const std::string& dir, const QString& options)
        : dir_(QString::fromStdString(dir)),
          mounted_(::geteuid() == 0 &&
                   run("mount", {"-t", "tmpfs", "-o", options, "tmpfs", dir_})) {}
    // Undoes only its own mount. The tests declare the Mount after the temporary folder, so it is
    // unmounted before that folder is removed.
    ~Mount() {
        if (mounted_)
            run("umount", {dir_});
    }
    bool mounted() const { return mounted_; }
    // A remount keeps the contents, so a file written earlier can still be read afterwards.
    bool remountReadOnly() { return run("mount", {"-o", "remount,ro", dir_}); }

private:
    QString dir_;
    bool mounted_;
};

// A bound local socket whose file stays in place while the object lives.
class SocketFile {
public:
    explicit SocketFile(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Strictly smaller, so that at least one zero byte from the cleared address is left to end
        // the path.
        if (path.size() < sizeof addr.sun_path)
            path.copy(addr.sun_path, path.size());
        // Stops at the first step that fails, so the flag is true only for a socket that exists,
        // is bound and listens.
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                 ::listen(fd_, 1) == 0;
    }
    // Closing the descriptor does not remove the socket's file; that goes with the test's
    // temporary folder.
    ~SocketFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

// Keeps a test that waits in the open of a FIFO from waiting for good: once the grace period is
// over, it opens each FIFO for writing whenever a reader has it open, and closes it again, which
// lets the reader go on (to an empty file). rescued() tells whether that was ever needed.
class FifoRescue {
public:
    explicit FifoRescue(std::vector<std::string> fifos)
        : fifos_(std::move(fifos)), thread_([this] { run(); }) {}
    ~FifoRescue() { stop(); }
    // May run twice, once from the test and once from the destructor: after the first join the
    // thread is no longer joinable.
    void stop() {
        {
            // Setting the flag under the mutex keeps the thread from missing the wake-up between
            // its check and its sleep. The lock is released before the join, since the thread
            // needs the mutex to come out of its wait.
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    bool rescued() const { return rescued_; }

private:
    void run() {
        std::unique_lock lock(mutex_);
        // Returns the value of the condition, so true means that stop() came within the five
        // seconds and no FIFO is touched.
        if (wake_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_; }))
            return;
        while (!stopping_) {
            for (const std::string& f : fifos_) {
                // With O_NONBLOCK this fails at once when no reader has the FIFO open, so the
                // rescuer never blocks itself, and a success means that a reader was there.
                const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    rescued_ = true;
                    ::close(fd);
                }
            }
            // The mutex is free during this pause, which lets stop() in between two rounds.
            wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; });
        }
    }

    std::vector<std::string> fifos_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // Atomic because rescued() reads it without taking the mutex.
    std::atomic<bool> rescued_{false};
    // Declared last, because members are built in this order and the thread uses all the others as
    // soon as it starts.
    std::thread thread_;
};

// "名前.mp3" in CP932.
const std::string sjisName = "\x96\xBC\x91\x4F.mp3";
const std::string utf8Name = "名前.mp3";

} // namespace

TEST(QtFiles, LinesEndAtCrLfCrOrLfAndALeadingBomIsSkipped) {
    QTemporaryDir dir;
    QtFileSystem fs("UTF-8");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A final line end adds no empty line after it, so the first case has two lines, not three. In
    // the cr cr lf case the first CR ends "a", and the CR LF after it counts as one end and gives
    // the empty line. The literals with a BOM before "b" are split because b is a hex digit and
    // would be read as part of the escape.
    const std::vector<Case> cases = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lone cr and lf", "a\rb\nc", {"a", "b", "c"}},
        {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"only a line end", "\r\n", {""}},
        {"no line end", "C:\\music\\a.mp3", {"C:\\music\\a.mp3"}},
        {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
        {"bom", "\xEF\xBB\xBFx.mp3\r\ny", {"x.mp3", "y"}},
        {"bom inside stays",
         "a\r\n\xEF\xBB\xBF"
         "b",
         {"a", "\xEF\xBB\xBF"
               "b"}},
        {"empty file", "", {}},
        {"blanks and hash", "  \r\n#EXTM3U\r\n", {"  ", "#EXTM3U"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.filePath("list.m3u").toStdString();
        // Opening for writing only empties the file, so nothing of the case before is left under
        // the shared name.
        put(path, c.bytes);
        EXPECT_EQ(readAll(fs, path), c.lines);
    }
}

TEST(QtFiles, EachLineIsDecodedOnItsOwnFromUtf8OrElseCp932) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("mixed.m3u").toStdString();
    // A CP932 line, a UTF-8 line, a half-width katakana line in CP932, a line valid in neither.
    put(path, sjisName + "\r\n" + utf8Name + "\r\n" + "\xB1\xB2\xB3" + "\r\n" +
                  "a\x80"
                  "b\r\n");
    QtFileSystem fs("UTF-8");
    // The first two lines come out alike although their bytes differ. In the last, the lone 0x80
    // becomes U+FFFD, the three bytes EF BF BD, while the letters around it survive.
    EXPECT_EQ(readAll(fs, path), (std::vector<std::string>{utf8Name, utf8Name, "ｱｲｳ",
                                                           "a\xEF\xBF\xBD"
                                                           "b"}));
}

TEST(QtFiles, ACp932SystemCodePageReadsAndWritesCp932) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("list.m3u").toStdString();
    QtFileSystem fs("CP932");
    fs.writeWhole(path, utf8Name + "\r\nｱ\r\n");
    // The half-width ｱ takes three bytes in UTF-8 but the single byte B1 in CP932; the line ends
    // are written as given.
    EXPECT_EQ(slurp(path), sjisName + "\r\n\xB1\r\n");
    EXPECT_EQ(readAll(fs, path), (std::vector<std::string>{utf8Name, "ｱ"}));
    // A character that CP932 cannot hold is written as "?", best effort.
    fs.writeWhole(path, "a\xF0\x9F\x8E\xB5"
                        "b");
    // The four UTF-8 bytes are one character, so they give one question mark, and the call does
    // not fail.
    EXPECT_EQ(slurp(path), "a?b");
}

TEST(QtFiles, SystemCodeSetFollowsTheLocaleAndTakesCAsUtf8) {
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C");
    EXPECT_EQ(toolkit::system::systemCodeSet(), "UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    EXPECT_EQ(toolkit::system::systemCodeSet(), "UTF-8");
    if (saved.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
}

TEST(QtFiles, FindFileNamesOrdinaryVisibleFilesOnly) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    put(d + "/set.ini", "0\r\n");
    put(d + "/.hidden", "x");
    put(d + "/" + utf8Name, "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(::symlink((d + "/set.ini").c_str(), (d + "/link.ini").c_str()), 0);
    ASSERT_EQ(::symlink((d + "/gone").c_str(), (d + "/broken").c_str()), 0);
    QtFileSystem fs("UTF-8");
    struct Case {
        std::string path, found;
    };
    // What is found is the last part of the path. A link to a file counts under its own name,
    // while a link to nothing does not; a path that goes on below an ordinary file is simply not
    // found.
    const std::vector<Case> cases = {
        {d + "/set.ini", "set.ini"},
        {d + "/" + utf8Name, utf8Name},
        {d + "/link.ini", "link.ini"},
        {d + "/.hidden", ""},
        {d + "/folder", ""},
        {d + "/missing", ""},
        {d + "/broken", ""},
        {d + "/set.ini/x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs.findFile(c.path), c.found);
    }
    // These are failures rather than files not found: a NUL inside the path, kept by the explicit
    // length of 4, a name of 300 bytes where Linux file systems usually allow 255, and a path of
    // 5000 bytes where the limit is 4096.
    for (const std::string& bad :
         {d + std::string("/a\0b", 4), d + "/" + std::string(300, 'n'), std::string(5000, 'p')}) {
        SCOPED_TRACE(bad.size());
        EXPECT_THROW(fs.findFile(bad), toolkit::Failure);
    }
}

TEST(QtFiles, RelativePathsResolveAgainstTheCurrentFolder) {
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QtFileSystem fs("UTF-8");
    fs.writeWhole("rel.m3u", "a\r\n");
    EXPECT_EQ(fs.findFile("rel.m3u"), "rel.m3u");
    EXPECT_EQ(readAll(fs, "rel.m3u"), std::vector<std::string>{"a"});
    // Put back before the last check, whose absolute path then shows that the file really landed
    // in the temporary folder.
    QDir::setCurrent(saved);
    EXPECT_EQ(slurp(dir.filePath("rel.m3u").toStdString()), "a\r\n");
}

TEST(QtFiles, OpeningWhatCannotBeReadFails) {
    QTemporaryDir dir;
    QtFileSystem fs("UTF-8");
    EXPECT_THROW(fs.openForRead(dir.filePath("missing").toStdString(), toolkit::listFileLimits),
                 toolkit::Failure);
    EXPECT_THROW(fs.openForRead(dir.path().toStdString(), toolkit::listFileLimits),
                 toolkit::Failure);
    EXPECT_THROW(fs.openForRead(std::string("a\0b", 3), toolkit::listFileLimits), toolkit::Failure);
}

// Files the system takes for regular that read on and on (a link to /proc/self/pagemap reads as
// some hundred gigabytes) and files beyond their limit are refused after at most the limit, a
// list's or the settings'; a file of exactly its limit is read.
TEST(QtFiles, AFileBeyondItsLimitIsRefused) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    ASSERT_EQ(::symlink("/proc/self/pagemap", (d + "/pagemap.m3u").c_str()), 0);
    const std::size_t settings = toolkit::settingsFileLimits.fileBytes;
    put(d + "/full.ini", std::string(settings - 2, '1') + "\r\n");
    put(d + "/over.ini", std::string(settings - 1, '1') + "\r\n");
    QtFileSystem fs("UTF-8");
    ::testing::internal::CaptureStderr();
    for (const auto limits : {toolkit::listFileLimits, toolkit::settingsFileLimits})
        EXPECT_THROW(fs.openForRead(d + "/pagemap.m3u", limits), toolkit::Failure);
    EXPECT_THROW(fs.openForRead(d + "/over.ini", toolkit::settingsFileLimits), toolkit::Failure);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("pagemap.m3u holds more than 67108864 bytes: not read"), std::string::npos)
        << said;
    EXPECT_NE(said.find("over.ini holds more than 65536 bytes: not read"), std::string::npos)
        << said;
    EXPECT_NO_THROW(fs.openForRead(d + "/full.ini", toolkit::settingsFileLimits));
    EXPECT_NO_THROW(fs.openForRead(d + "/over.ini", toolkit::listFileLimits));
}

// A line longer than a path can be (10 MB of it) reads as an empty line, said once on stderr; the
// lines around it are read as they are. bench_list_file_bench prints what such a list costs.
TEST(QtFiles, ALineLongerThanAPathIsSkipped) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("long.m3u").toStdString();
    const std::string longest(toolkit::listFileLimits.lineBytes, 'p');
    put(path,
        "/m/a.mp3\r\n" + std::string(10'000'000, 'x') + "\r\n" + longest + "\r\n/m/b.mp3\r\n");
    QtFileSystem fs("UTF-8");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(readAll(fs, path), (std::vector<std::string>{"/m/a.mp3", "", longest, "/m/b.mp3"}));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("long.m3u: a line longer than 4096 bytes is skipped"), std::string::npos)
        << said;
}

// A list file that is a FIFO nobody writes to, a socket or a device is refused at once, as a file
// that cannot be opened is; the probe does not take any of them for a file either.
TEST(QtFiles, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const std::string fifo = d + "/pipe.m3u";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (d + "/link.m3u").c_str()), 0);
    SocketFile socket(d + "/socket.m3u");
    ASSERT_TRUE(socket.bound());
    QtFileSystem fs("UTF-8");
    for (const std::string& path :
         {fifo, d + "/link.m3u", d + "/socket.m3u", std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        FifoRescue rescue({fifo});
        EXPECT_THROW(fs.openForRead(path, toolkit::listFileLimits), toolkit::Failure);
        rescue.stop();
        EXPECT_FALSE(rescue.rescued()) << "the open waited for a writer";
        EXPECT_EQ(fs.findFile(path), "");
    }
}

TEST(QtFiles, WriteWholeReplacesTheFileAndLeavesNoTemporaryBehind) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Plist.m3u").toStdString();
    QtFileSystem fs("UTF-8");
    fs.writeWhole(path, "old\r\nlonger old content\r\n");
    // Shorter than the first content, so any bytes left over from the old file would show in the
    // comparison.
    fs.writeWhole(path, "\r\n");
    EXPECT_EQ(slurp(path), "\r\n");
    fs.writeWhole(path, "");
    EXPECT_EQ(slurp(path), "");
    // Hidden files are listed too, as a temporary file might have a name that starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Plist.m3u"});
    EXPECT_THROW(fs.writeWhole(dir.filePath("no/such/folder.m3u").toStdString(), "x"),
                 toolkit::Failure);
}

TEST(QtFiles, AFailedWriteInAReadOnlyFolderLeavesTheOldFile) {
    QTemporaryDir dir;
    Mount mount(dir.path().toStdString(), "size=64k");
    const std::string path = dir.filePath("set.ini").toStdString();
    QtFileSystem fs("UTF-8");
    // Written while the folder still allows it, so that there is an old file to keep.
    fs.writeWhole(path, "1\r\n2\r\n");
    if (mount.mounted()) {
        ASSERT_TRUE(mount.remountReadOnly());
    } else {
        // Root is not held back by permission bits, so the fallback below would prove nothing.
        if (::geteuid() == 0)
            GTEST_SKIP() << "cannot make a read-only folder as root here";
        ASSERT_TRUE(
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    EXPECT_THROW(fs.writeWhole(path, "0\r\n"), toolkit::Failure);
    EXPECT_EQ(slurp(path), "1\r\n2\r\n");
    // Write permission is given back so that the temporary folder can be emptied and removed.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(QtFiles, AWriteOnAFullDiskFailsAndLeavesTheOldFileByteIdentical) {
    QTemporaryDir dir;
    Mount mount(dir.path().toStdString(), "size=64k");
    if (!mount.mounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    const std::string path = dir.filePath("Plist.m3u").toStdString();
    QtFileSystem fs("UTF-8");
    const std::string old = "C:\\music\\" + utf8Name + "\r\n\r\n";
    fs.writeWhole(path, old);
    // Larger than the whole filesystem, and a second time when the disk is nearly full.
    const std::string huge(200 * 1024, 'x');
    // 200 KiB cannot fit into 64 KiB, so the write has to break off; the old file must survive
    // although part of the new text may already have been written.
    EXPECT_THROW(fs.writeWhole(path, huge), toolkit::Failure);
    EXPECT_EQ(slurp(path), old);
    // With 40 KiB taken, 30 KiB more would need 70 of the 64 KiB there are. Without the filler the
    // second text would fit.
    put(dir.filePath("filler").toStdString(), std::string(40 * 1024, 'f'));
    EXPECT_THROW(fs.writeWhole(path, std::string(30 * 1024, 'y')), toolkit::Failure);
    EXPECT_EQ(slurp(path), old);
    // Only the list and the filler may remain; a third name would be a leftover of a failed write.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString();
    EXPECT_TRUE(left.contains("Plist.m3u") && left.contains("filler"));
}

TEST(QtPaths, TheProgramFolderIsTheExecutablesWhenWritableElseTheUserConfigFolder) {
    QTemporaryDir exeDir, home;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Points the configuration root at a temporary folder, so that the fallback does not touch the
    // user's real one.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const std::string exe = exeDir.path().toStdString();
    EXPECT_EQ(toolkit::qt::programFolderFor(exe), exe);
    // However the folder is tested for being writable, nothing may stay behind in it.
    EXPECT_TRUE(QDir(exeDir.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());

    // Read-only from the start, as nothing has to be written into this folder first.
    Mount mount(exe, "size=64k,ro");
    if (!mount.mounted()) {
        if (::geteuid() == 0)
            GTEST_SKIP() << "cannot make a read-only folder as root here";
        ASSERT_TRUE(
            QFile::setPermissions(exeDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // Searching backwards from position 0 can match only at the very start, so the check below
    // means "begins with": the chosen folder may be the configuration root or lie under it.
    const std::string chosen = toolkit::qt::programFolderFor(exe);
    // Without an application name the configuration folder is the user's configuration root.
    EXPECT_EQ(chosen.rfind(home.path().toStdString(), 0), 0u) << chosen;
    EXPECT_NE(chosen, exe);
    // The folder has to be there already when it is returned, not just be named.
    EXPECT_TRUE(QDir(QString::fromStdString(chosen)).exists());
    QFile::setPermissions(exeDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A file by the bytes of its path, which Qt's own calls cannot name when they are not UTF-8.
void putBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets the process's umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

} // namespace

// The program's files are the user's alone when they are made, whatever the umask; a file that
// is there keeps its mode exactly when it is rewritten (also one the user made read-only, which
// root still writes).
TEST(QtFiles, ANewFileIsTheUsersAloneAndAnOldOneKeepsItsMode) {
    QTemporaryDir dir;
    QtFileSystem fs("UTF-8");
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        const Umask umask(mask);
        const std::string path = dir.filePath(QString("new-%1.ini").arg(mask)).toStdString();
        fs.writeWhole(path, "0\r\n");
        EXPECT_EQ(modeOf(path), 0600u);
        fs.writeWhole(path, "1\r\n");
        EXPECT_EQ(modeOf(path), 0600u);
    }
    const Umask umask(022);
    std::vector<mode_t> kept = {0640, 0644, 0666, 0604};
    if (::geteuid() == 0)
        kept.push_back(0444);
    for (const mode_t mode : kept) {
        SCOPED_TRACE(mode);
        const std::string path = dir.filePath(QString("old-%1.m3u").arg(mode)).toStdString();
        put(path, "old\r\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        fs.writeWhole(path, "new\r\n");
        EXPECT_EQ(slurp(path), "new\r\n");
        EXPECT_EQ(modeOf(path), mode);
    }
}

// The copy would take the place of what a link leads to: a pipe or anything else that is not a
// file is refused and stays as it was; a link to a file writes the file.
TEST(QtFiles, WriteWholeRefusesWhatIsNotAFile) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const std::string fifo = d + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (d + "/set.ini").c_str()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    put(d + "/real.ini", "0\r\n");
    ASSERT_EQ(::symlink((d + "/real.ini").c_str(), (d + "/link.ini").c_str()), 0);
    QtFileSystem fs("UTF-8");
    for (const std::string& path : {d + "/set.ini", fifo, d + "/folder.ini"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(fs.writeWhole(path, "1\r\n"), toolkit::Failure);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs.writeWhole(d + "/link.ini", "1\r\n");
    EXPECT_EQ(slurp(d + "/real.ini"), "1\r\n");
    ASSERT_EQ(::lstat((d + "/link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A name read by the list rule (UTF-8, else CP932) finds the file it was read from: a folder and
// a file named in CP932 on the disk are found, opened and listed by their characters, and a name
// that is there in UTF-8 is that one.
TEST(QtFiles, APathIsLookedUpByTheBytesTheSystemKnowsItBy) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    // Qt cannot remove what it cannot name.
    const auto cleanUp = qScopeGuard([&d] { std::filesystem::remove_all(d); });
    const std::string sjisFolder = "\x89\xB9\x8A\x79"; // "音楽"
    const std::string utf8Folder = "音楽";
    ASSERT_EQ(::mkdir((d + "/" + sjisFolder).c_str(), 0700), 0);
    putBytes(d + "/" + sjisFolder + "/" + sjisName, "cp932\r\n");
    ASSERT_EQ(::mkdir((d + "/both").c_str(), 0700), 0);
    putBytes(d + "/both/" + sjisName, "cp932\r\n");
    putBytes(d + "/both/" + utf8Name, "utf-8\r\n");
    struct Case {
        std::string path, system;
    };
    const std::vector<Case> cases = {
        {d + "/" + utf8Folder + "/" + utf8Name, d + "/" + sjisFolder + "/" + sjisName},
        {d + "/" + utf8Folder, d + "/" + sjisFolder},
        {d + "/both/" + utf8Name, d + "/both/" + utf8Name},
        {d + "/" + utf8Folder + "/missing" + utf8Name,
         d + "/" + sjisFolder + "/missing" + utf8Name},
        {d + "/gone/" + utf8Name, d + "/gone/" + utf8Name},
        {d + "/plain.mp3", d + "/plain.mp3"},
        {"relative/" + utf8Name, "relative/" + utf8Name},
        // No CP932 form: a character that CP932 does not have.
        {d + "/\xF0\x9F\x8E\xB5.mp3", d + "/\xF0\x9F\x8E\xB5.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(toolkit::system::systemPath(c.path, "UTF-8"), c.system);
    }
    QtFileSystem fs("UTF-8");
    const std::string wanted = d + "/" + utf8Folder + "/" + utf8Name;
    EXPECT_EQ(fs.findFile(wanted), utf8Name);
    EXPECT_EQ(readAll(fs, wanted), std::vector<std::string>{"cp932"});
    EXPECT_EQ(readAll(fs, d + "/both/" + utf8Name), std::vector<std::string>{"utf-8"});
}

// A copy in a folder that cannot be written (a home mounted read-only) keeps using the files it
// finds beside itself, unless earlier runs kept them in the configuration folder; and where even
// that cannot be made, the program still gets its path, never "" (which put the files at "/").
TEST(QtPaths, AReadOnlyFolderThatHoldsTheFilesIsStillTheProgramFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "read-only folders are made as read-only mounts, which takes root";
    struct Case {
        const char* what;
        bool besideHoldsFiles, configHoldsFiles, configReadOnly;
        bool beside; // the folder beside the program is chosen; otherwise the configuration
    };
    const std::vector<Case> cases = {
        {"the files beside it", true, false, false, true},
        {"the files in the configuration folder too", true, true, false, false},
        {"no files anywhere", false, false, false, false},
        {"no files, and a configuration folder that cannot be made", false, false, true, false},
        {"the files beside it, the configuration folder read-only", true, false, true, true},
    };
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir exeDir, home;
        const std::string exe = exeDir.path().toStdString();
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        const std::string config =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();
        Mount exeMount(exe, "size=64k");
        Mount homeMount(home.path().toStdString(), "size=64k");
        ASSERT_TRUE(exeMount.mounted() && homeMount.mounted());
        if (c.besideHoldsFiles)
            put(exe + "/Plist.m3u", "\r\n");
        if (c.configHoldsFiles) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(config)));
            put(config + "/set.ini", "0\r\n");
        }
        ASSERT_TRUE(exeMount.remountReadOnly());
        if (c.configReadOnly) {
            ASSERT_TRUE(homeMount.remountReadOnly());
        }
        const std::string chosen = toolkit::qt::programFolderFor(exe, "");
        if (c.beside) {
            EXPECT_EQ(chosen, exe);
        } else {
            EXPECT_EQ(chosen, config);
        }
    }
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}
