#include "toolkit/qt/qt_forwarding.h"

#include "toolkit/qt/qt_files.h"
#include "toolkit/qt/qt_instance.h"
#include "toolkit/qt/qt_paths.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace toolkit::qt {

namespace {

constexpr int kHeaderBytes = 4;
// A client that connects and sends nothing whole within this time is dropped.
constexpr int kReadTimeoutMs = 5000;

#ifdef Q_OS_UNIX
// The user id of the process at the other end of a connected local socket, or false when the
// system cannot tell.
bool peerUser(qintptr descriptor, UserId& user) {
#if defined(SO_PEERCRED)
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    user = cred.uid;
    return true;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(static_cast<int>(descriptor), &uid, &gid) != 0)
        return false;
    user = uid;
    return true;
#endif
}

// The folder is the user's own and nobody else can write into it.
bool folderIsPrivate(const QString& folder, UserId user) {
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == user && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Creates the folder with mode 0700, or tightens an existing one of the user's to 0700.
bool makeFolderPrivate(const QString& folder, UserId user) {
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user)
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

bool socketFileIsUsers(const QString& path, UserId user) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == user;
}
#endif

bool peerAllowed(QLocalSocket* socket, UserId allowed) {
#ifdef Q_OS_UNIX
    UserId user = 0;
    return peerUser(socket->socketDescriptor(), user) && user == allowed;
#else
    // Named pipes created with UserAccessOption admit the same user only.
    Q_UNUSED(socket);
    Q_UNUSED(allowed);
    return true;
#endif
}

QByteArray frame(const QByteArray& payload) {
    QByteArray out(kHeaderBytes, '\0');
    qToBigEndian(static_cast<quint32>(payload.size()), out.data());
    return out + payload;
}

// Splits the paths into payloads of at most maxMessageBytes; a path too long for any message is
// left out (no file system allows one).
QList<QByteArray> payloads(const QStringList& paths) {
    QList<QByteArray> out;
    QByteArray current;
    for (const QString& p : paths) {
        const QByteArray one = encodePaths({p});
        if (one.isEmpty() || one.size() > maxMessageBytes)
            continue;
        if (current.size() + one.size() > maxMessageBytes) {
            out.append(current);
            current.clear();
        }
        current += one;
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

ForwardResult sendOne(QLocalSocket& socket, const QByteArray& payload, QDeadlineTimer deadline) {
    socket.write(frame(payload));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return ForwardResult::Refused;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return ForwardResult::Refused;
    }
    char answer = 0;
    socket.getChar(&answer);
    return answer == ackByte ? ForwardResult::Delivered : ForwardResult::Refused;
}

} // namespace

UserId currentUser() {
#ifdef Q_OS_UNIX
    return ::getuid();
#else
    return 0;
#endif
}

QString defaultForwardingSocketPath() {
    return forwardingSocketPath(lockFolder());
}

QString forwardingSocketPath(const std::string& lockFolder) {
    if (lockFolder.empty())
        return {};
    return QDir(QString::fromStdString(lockFolder)).filePath(QStringLiteral("pelumo/forward.sock"));
}

QByteArray encodePaths(const QStringList& paths) {
    QByteArray out;
    for (const QString& p : paths) {
        const QByteArray utf8 = p.toUtf8();
        if (utf8.isEmpty() || utf8.contains('\0'))
            continue;
        out += utf8;
        out += '\0';
    }
    return out;
}

QStringList decodePaths(const QByteArray& payload) {
    QStringList out;
    qsizetype start = 0;
    while (start < payload.size()) {
        const qsizetype end = payload.indexOf('\0', start);
        // Bytes after the last NUL are an unended path: not part of the message.
        if (end < 0)
            break;
        const QString path = QString::fromUtf8(payload.constData() + start, end - start);
        // A relative path would resolve against this process's folder, not the sender's.
        if (!path.isEmpty() && QDir::isAbsolutePath(path))
            out.append(path);
        start = end + 1;
    }
    return out;
}

ForwardingServer::ForwardingServer(UserId allowedUser, QObject* parent)
    : QObject(parent), allowedUser_(allowedUser) {}

ForwardingServer::~ForwardingServer() {
    // QLocalServer removes its socket file when it closes.
    if (server_)
        server_->close();
}

bool ForwardingServer::listen(const QString& socketPath) {
    // Without a folder of the user's own there is no socket; why was reported already.
    if (socketPath.isEmpty())
        return false;
    const QString folder = QFileInfo(socketPath).absolutePath();
    const std::string unusable = "; later starts cannot hand their files to this one";
#ifdef Q_OS_UNIX
    if (!makeFolderPrivate(folder, currentUser())) {
        reportProblem(folder.toStdString() + " is not a private folder of this user" + unusable);
        return false;
    }
    if (QFileInfo::exists(socketPath) || QFileInfo(socketPath).isSymLink()) {
        // Something answers there: a live server, which is not to be taken over.
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        if (probe.waitForConnected(200)) {
            probe.abort();
            reportProblem("another program listens at " + socketPath.toStdString() + unusable);
            return false;
        }
        // Left behind by a process that is gone: not trusted, replaced.
        if (!QFile::remove(socketPath)) {
            reportProblem(socketPath.toStdString() + " cannot be removed" + unusable);
            return false;
        }
    }
#else
    if (!QDir().mkpath(folder))
        return false;
#endif
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        reportProblem("cannot listen at " + socketPath.toStdString() + " (" +
                      server->errorString().toStdString() + ")" + unusable);
        delete server;
        return false;
    }
    server_ = server;
    path_ = socketPath;
    connect(server_, &QLocalServer::newConnection, this, &ForwardingServer::accept);
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(socketPath);
    ::chmod(native.constData(), ownFileMode);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
#endif
    return true;
}

bool ForwardingServer::keepListening(const QString& socketPath) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (server_ && socketPath == path_ && ::lstat(QFile::encodeName(path_).constData(), &st) == 0 &&
        S_ISSOCK(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_)
        return true;
    // The server goes before the new one listens: closing, it removes the file at its path.
    delete server_;
    server_ = nullptr;
    path_.clear();
    return listen(socketPath);
#else
    Q_UNUSED(socketPath);
    return server_ != nullptr;
#endif
}

void ForwardingServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerAllowed(socket, allowedUser_)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        timeout->start(kReadTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Bytes may have come with the connection already.
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void ForwardingServer::read(QLocalSocket* socket) {
    if (socket->property("pelumoDone").toBool())
        return;
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    char header[kHeaderBytes];
    socket->peek(header, kHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > static_cast<quint32>(maxMessageBytes)) {
        socket->setProperty("pelumoDone", true);
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + static_cast<qint64>(length))
        return;
    socket->skip(kHeaderBytes);
    const QByteArray payload = socket->read(length);
    socket->setProperty("pelumoDone", true);
    socket->putChar(ackByte);
    socket->flush();
    socket->disconnectFromServer();
    const QStringList paths = decodePaths(payload);
    // Delivered from the event loop, apart from the socket's own handling: what the receiver
    // runs may open a modal box.
    if (!paths.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, paths] { emit filesReceived(paths); }, Qt::QueuedConnection);
}

namespace {

ForwardResult forwardMessages(const QString& socketPath, const QList<QByteArray>& messages,
                              int timeoutMs, UserId expectedUser) {
    const QDeadlineTimer deadline(timeoutMs);
    for (const QByteArray& payload : messages) {
        QLocalSocket socket;
        // The running instance may not listen yet while it starts: try again until the deadline.
        for (;;) {
#ifdef Q_OS_UNIX
            const QString folder = QFileInfo(socketPath).absolutePath();
            if (QFileInfo::exists(folder) && !folderIsPrivate(folder, expectedUser))
                return ForwardResult::Refused;
            if (QFileInfo::exists(socketPath) && !socketFileIsUsers(socketPath, expectedUser))
                return ForwardResult::Refused;
#endif
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(
                    static_cast<int>(qMax<qint64>(deadline.remainingTime(), 0))))
                break;
            socket.abort();
            if (deadline.hasExpired())
                return ForwardResult::NoServer;
            QThread::msleep(50);
        }
        if (!peerAllowed(&socket, expectedUser))
            return ForwardResult::Refused;
        const ForwardResult r = sendOne(socket, payload, deadline);
        socket.abort();
        if (r != ForwardResult::Delivered)
            return r;
    }
    return ForwardResult::Delivered;
}

} // namespace

ForwardResult forwardFiles(const QString& socketPath, const QStringList& paths, int timeoutMs,
                           UserId expectedUser) {
    const QList<QByteArray> messages = payloads(paths);
    if (messages.isEmpty())
        return ForwardResult::Delivered;
    const std::string notSent = "; the files were not handed over";
    // Without a folder of the user's own there is no socket; why was reported already.
    if (socketPath.isEmpty()) {
        reportProblem("no socket to reach the running instance at" + notSent);
        return ForwardResult::NoServer;
    }
    const ForwardResult r = forwardMessages(socketPath, messages, timeoutMs, expectedUser);
    if (r == ForwardResult::NoServer)
        reportProblem("no running instance answered at " + socketPath.toStdString() + notSent);
    else if (r == ForwardResult::Refused)
        reportProblem(socketPath.toStdString() +
                      " is not the running instance of this user, or it refused them" + notSent);
    return r;
}

} // namespace toolkit::qt
