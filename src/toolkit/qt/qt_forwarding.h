#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace toolkit::qt {

// Hands the files of a second start to the instance that runs already, over a local socket in a
// private folder of the user.
//
// The folder is created with mode 0700; the server tightens it to 0700 when it is the user's own,
// and a client refuses a folder that others can write or that is not the user's, and a socket file
// that is not the user's. The server also checks the peer of every connection (its user id from
// the socket itself) and drops a connection of any other user unread.
//
// Protocol: one message per connection, a 4-byte big-endian length, then that many bytes of
// absolute paths in UTF-8, each ended by a NUL byte (a path never holds one). The length is at
// most maxMessageBytes. The server answers one byte, ackByte, once it has taken the message.

// A user id as the platform's sockets report it.
using UserId = unsigned long long;
UserId currentUser();

// pelumo/forward.sock in the per-user folder of the instance lock; "" when there is none, and
// then the server does not listen and a second start reaches no one.
QString defaultForwardingSocketPath();
// The same in a given folder of the lock.
QString forwardingSocketPath(const std::string& lockFolder);

inline constexpr qsizetype maxMessageBytes = 1 << 20;
inline constexpr char ackByte = 0x06;

// The NUL-ended UTF-8 payload of one message, and back. Decoding keeps only absolute paths.
QByteArray encodePaths(const QStringList& paths);
QStringList decodePaths(const QByteArray& payload);

class ForwardingServer : public QObject {
    Q_OBJECT
public:
    // allowedUser: the only user whose connections are read. The folder is always the current
    // user's own.
    explicit ForwardingServer(UserId allowedUser = currentUser(), QObject* parent = nullptr);
    ~ForwardingServer() override;

    // Listens at socketPath. A socket file left there by a process that is gone (nothing answers
    // a connection) is removed first; a live server there is left alone and listen fails, as it
    // does when the folder cannot be made private. Returns whether it listens.
    bool listen(const QString& socketPath);
    QString socketPath() const { return path_; }
    // For the instance that holds the lock, called now and then: when the socket file it listens
    // at is gone or replaced (a cleaner of the runtime folder), or the lock's folder has moved,
    // it listens again at socketPath, so that a later start still reaches it. Whether it listens.
    bool keepListening(const QString& socketPath);

signals:
    // The paths of one message, in the order sent.
    void filesReceived(const QStringList& paths);

private:
    void accept();
    void read(QLocalSocket* socket);

    UserId allowedUser_;
    QLocalServer* server_ = nullptr;
    QString path_;
    // The socket file it made, as the system knows it.
    unsigned long long device_ = 0, inode_ = 0;
};

enum class ForwardResult {
    Delivered, // every message was taken by the running instance
    NoServer,  // nothing answered at the socket before the deadline
    Refused,   // the folder, the socket file or the server belongs to someone else, or the
               // server dropped the message
};

// Sends the paths to the server at socketPath, as several messages when they exceed one. Waits
// up to timeoutMs for the server to answer, so that an instance that is still starting is
// reached. Blocking: for the second start, before any event loop runs.
ForwardResult forwardFiles(const QString& socketPath, const QStringList& paths, int timeoutMs,
                           UserId expectedUser = currentUser());

} // namespace toolkit::qt
