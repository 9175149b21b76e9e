/*
 * Exercises the forwarding of file paths from one process to another over a local socket, with
 * server and client both inside the test process. The server lives in the test's thread and works
 * only while that thread's event loop runs, so each client call blocks in a thread of its own
 * while the loop is pumped. A test listens first, then attaches a recorder to the server's signal,
 * then sends and compares the client's result with what was recorded. Beyond plain delivery, the
 * tests cover stale and vanished sockets, foreign users, folder permissions and malformed input.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtNetwork/QLocalSocket>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "toolkit/qt/qt_forwarding.h"

namespace {

using toolkit::qt::forwardFiles;
using toolkit::qt::ForwardingServer;
using toolkit::qt::ForwardResult;

// Qt allows one application object per process, so an existing one is kept.
void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // QApplication keeps references to argc and argv for as long as it lives, so these must be
    // static too.
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// Runs the event loop until the future is ready, so that the server in this thread serves the
// blocking client in another. Every client here gives up by a timeout of its own; one that is
// still busy long after it fails the test, and its thread is left to end by itself.
template <class T> std::optional<T> serveUntil(std::future<T> f) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A zero wait only polls. It becomes ready only for a task that really runs in another thread;
    // a deferred one would report deferred until the deadline.
    while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the client in the other thread did not finish within 60 s";
            // The future's destructor would wait for the thread.
            new std::future<T>(std::move(f));
            return std::nullopt;
        }
        // The 20 ms caps one pass, so a steady stream of events cannot keep the loop from looking
        // at the future and the deadline again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Queued deliveries of the last message.
    QCoreApplication::processEvents();
    return f.get();
}

// The result is empty when the client never finished. An empty optional equals no ForwardResult,
// so the EXPECT_EQ in the tests fails in that case too.
std::optional<ForwardResult>
forwardInThread(const QString& path, const QStringList& paths, int timeoutMs,
                toolkit::qt::UserId user = toolkit::qt::currentUser()) {
    // The lambda copies its arguments because the thread can outlive this call when serveUntil
    // gives up on it.
    return serveUntil(
        std::async(std::launch::async, [=] { return forwardFiles(path, paths, timeoutMs, user); }));
}

// Sends raw bytes from another thread and reports whether the server closed without answering.
bool rawClientDropped(const QString& path, const QByteArray& bytes) {
    return serveUntil(std::async(std::launch::async,
                                 [=] {
                                     QLocalSocket s;
                                     s.connectToServer(path);
                                     // A failed connection gives false, so a test expecting a drop
                                     // cannot pass merely because no server was there.
                                     if (!s.waitForConnected(2000))
                                         return false;
                                     s.write(bytes);
                                     s.waitForBytesWritten(2000);
                                     // The server either drops us (no answer) or answers an ack.
                                     const bool answered =
                                         s.waitForReadyRead(2000) && s.bytesAvailable() > 0;
                                     return !answered;
                                 }))
        .value_or(false);
}

// A socket file with nothing behind it, as a crashed instance leaves it.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed in full, which also supplies the end of the path copied in below.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Strictly less, so that at least one zero byte remains after the path.
    ASSERT_LT(static_cast<size_t>(native.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, native.constData(), native.size());
    // bind() creates the file, and closing the descriptor does not remove it. As listen() is never
    // called, a connection attempt finds the name but is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

// What a server delivered, message by message.
struct Received {
    // The lambda keeps this object's address, so a Received must stay where it is for as long as
    // the server can emit. Attaching after listen() loses nothing, because connections are handled
    // only once the event loop runs.
    explicit Received(ForwardingServer& server) {
        QObject::connect(&server, &ForwardingServer::filesReceived,
                         [this](const QStringList& paths) { messages.append(paths); });
    }
    qsizetype count() const { return messages.size(); }
    QList<QStringList> messages;
};

// Each test gets its own temporary folder, so no socket is carried over from one test to another.
class Forwarding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("run/pelumo");
        socketPath = folder + "/forward.sock";
        // Only the parent is made here. The innermost folder is left for the server's listen() to
        // create, which lets a test check the mode it gets.
        ASSERT_TRUE(QDir().mkpath(dir.filePath("run")));
    }
    QTemporaryDir dir;
    QString folder, socketPath;
};

} // namespace

TEST_F(Forwarding, PathsArriveWholeAndInOrder) {
    ForwardingServer server;
    ASSERT_TRUE(server.listen(socketPath));
    Received received(server);

    // The names hold a space, half-width kana and a line break: they must arrive unnormalised, and
    // a newline must not be taken for a separator.
    const QStringList paths = {"/music/a song.mp3", "/音楽/ﾃｽﾄ.wav", "/odd/line\nbreak.avi",
                               "/lists/x.m3u"};
    EXPECT_EQ(forwardInThread(socketPath, paths, 3000), ForwardResult::Delivered);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.messages.at(0), paths);

    // The folder is private to the user.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Forwarding, ManyPathsBeyondOneMessageAllArriveInOrder) {
    ForwardingServer server;
    ASSERT_TRUE(server.listen(socketPath));
    Received received(server);

    QStringList paths;
    // Each path takes 213 to 216 bytes, about 1.7 MB for all 8000, which is more than one message
    // carries.
    const QString longName = QString(200, QChar('x'));
    for (int i = 0; i < 8000; ++i)
        paths << QString("/music/%1/%2.mp3").arg(i).arg(longName);
    EXPECT_EQ(forwardInThread(socketPath, paths, 10000), ForwardResult::Delivered);
    QStringList got;
    for (const QStringList& m : received.messages)
        got += m;
    // More than one delivery proves that the list was split; the joined list then shows that
    // nothing was lost, repeated or reordered at the seams.
    EXPECT_GT(received.count(), 1);
    EXPECT_EQ(got, paths);
}

TEST_F(Forwarding, AStaleSocketIsReplacedAndALiveServerIsNot) {
    QDir().mkpath(folder);
    leaveStaleSocket(socketPath);

    ForwardingServer first;
    ASSERT_TRUE(first.listen(socketPath));
    Received received(first);

    // A second server finds the first alive there and leaves its socket alone.
    {
        // The inner scope destroys the second server before the next send, so this also checks
        // that its end does not take away the first one's socket.
        ForwardingServer second;
        EXPECT_FALSE(second.listen(socketPath));
    }
    EXPECT_EQ(forwardInThread(socketPath, {"/music/a.mp3"}, 3000), ForwardResult::Delivered);
    EXPECT_EQ(received.count(), 1);
}

TEST_F(Forwarding, NothingListeningIsReportedWithoutBlockingPastTheDeadline) {
    struct Case {
        const char* name;
        bool staleFile;
    };
    for (const Case c : {Case{"no socket file", false}, Case{"stale socket file", true}}) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(folder);
        // Clears what the previous round left, so that each case starts from exactly the state it
        // names.
        QFile::remove(socketPath);
        if (c.staleFile)
            leaveStaleSocket(socketPath);
        EXPECT_EQ(forwardInThread(socketPath, {"/music/a.mp3"}, 300), ForwardResult::NoServer);
        // The client never removes what it finds.
        EXPECT_EQ(QFile::exists(socketPath), c.staleFile);
    }
}

TEST_F(Forwarding, AnotherUsersSideIsNeverTrusted) {
    const toolkit::qt::UserId me = toolkit::qt::currentUser();
    struct Case {
        const char* name;
        toolkit::qt::UserId serverAllows;
        toolkit::qt::UserId clientExpects;
    };
    // Each case shifts one side's expected user id by one while the real user stays the same, so
    // exactly one of the two checks has to refuse.
    const Case cases[] = {
        {"the server reads only its own user's connections", me + 1, me},
        {"the client sends only to a socket of its own user", me, me + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(socketPath);
        ForwardingServer server(c.serverAllows);
        // Listening succeeds even for a foreign id, since that id matters only when a connection
        // comes in.
        ASSERT_TRUE(server.listen(socketPath));
        Received received(server);
        EXPECT_EQ(forwardInThread(socketPath, {"/music/a.mp3"}, 1000, c.clientExpects),
                  ForwardResult::Refused);
        EXPECT_EQ(received.count(), 0);
    }
}

TEST_F(Forwarding, AFolderOthersCanWriteIsRefusedByTheClientAndTightenedByTheServer) {
    ForwardingServer server;
    ASSERT_TRUE(server.listen(socketPath));
    Received received(server);
    // Has to come after listen(), which would set the folder back to 0700, as the second half of
    // this test shows.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);

    EXPECT_EQ(forwardInThread(socketPath, {"/music/a.mp3"}, 1000), ForwardResult::Refused);
    EXPECT_EQ(received.count(), 0);

    ForwardingServer later;
    // The first server is still running, and listen() fails on a path where a live server answers,
    // so its socket file is removed first.
    QFile::remove(socketPath);
    ASSERT_TRUE(later.listen(socketPath));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Forwarding, MalformedMessagesAreDroppedAndTheServerGoesOn) {
    ForwardingServer server;
    ASSERT_TRUE(server.listen(socketPath));
    Received received(server);

    QByteArray tooLong(4, '\0');
    // A message starts with its length as four big-endian bytes. This one claims a single byte
    // more than the limit and sends no body, so the length alone must cause the drop.
    qToBigEndian<quint32>(toolkit::qt::maxMessageBytes + 1, tooLong.data());
    EXPECT_TRUE(rawClientDropped(socketPath, tooLong));

    QByteArray hugeClaim(4, '\0');
    // The largest 32-bit length, 4294967295, followed by just three bytes: the server must not
    // wait for the rest.
    qToBigEndian<quint32>(0xFFFFFFFFu, hugeClaim.data());
    EXPECT_TRUE(rawClientDropped(socketPath, hugeClaim + "abc"));
    EXPECT_EQ(received.count(), 0);

    EXPECT_EQ(forwardInThread(socketPath, {"/music/a.mp3"}, 3000), ForwardResult::Delivered);
    EXPECT_EQ(received.count(), 1);
}

TEST(ForwardingPayload, KeepsOnlyWholeAbsolutePaths) {
    struct Case {
        const char* name;
        // Every path is ended by a zero byte. The sizes are given explicitly because QByteArray
        // would otherwise stop at the first zero. In the 12-byte case, "/a.mp3" and its zero take
        // 7 bytes, and the remaining "/b.mp" has no end, so only the first path is returned.
        QByteArray payload;
        QStringList paths;
    };
    const Case cases[] = {
        {"two paths", QByteArray("/a.mp3\0/b c.wav\0", 16), {"/a.mp3", "/b c.wav"}},
        {"relative paths are left out", QByteArray("a.mp3\0/b.mp3\0../c.mp3\0", 23), {"/b.mp3"}},
        {"an unended last path is left out", QByteArray("/a.mp3\0/b.mp", 12), {"/a.mp3"}},
        {"empty entries are skipped", QByteArray("\0\0/a.mp3\0", 9), {"/a.mp3"}},
        {"nothing", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolkit::qt::decodePaths(c.payload), c.paths);
    }
    const QStringList round = {"/音楽/ｱ.mp3", "/x/y.m3u"};
    EXPECT_EQ(toolkit::qt::decodePaths(toolkit::qt::encodePaths(round)), round);
}

// The socket file is the user's alone. Taken away while the server runs (a cleaner of the
// runtime folder, the folder and all), it is made again where it belongs, and a later start
// reaches the server there; a socket that is still in place is left as it is.
TEST_F(Forwarding, ASocketTakenAwayIsMadeAgain) {
    ForwardingServer server;
    ASSERT_TRUE(server.listen(socketPath));
    Received received(server);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The inode number identifies the file itself: if it is unchanged after keepListening(), the
    // socket was left in place and not made anew under the same name.
    const ino_t first = st.st_ino;
    EXPECT_TRUE(server.keepListening(socketPath));
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &st), 0);
    EXPECT_EQ(st.st_ino, first);

    // The second round removes the folder as well, so keepListening() has to restore both the
    // folder and the socket.
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "the folder" : "the socket");
        if (wholeFolder)
            ASSERT_TRUE(QDir(folder).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(socketPath));
        // The server still runs but its name is gone, so a client cannot reach it until
        // keepListening() is called.
        EXPECT_EQ(forwardInThread(socketPath, {"/a.mp3"}, 300), ForwardResult::NoServer);
        EXPECT_TRUE(server.keepListening(socketPath));
        EXPECT_EQ(forwardInThread(socketPath, {"/b.mp3"}, 3000), ForwardResult::Delivered);
        ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // One "/b.mp3" per round; the "/a.mp3" sent while the socket was missing must not turn up
    // later.
    EXPECT_EQ(received.messages, (QList<QStringList>{{"/b.mp3"}, {"/b.mp3"}}));
}
