/*
 * Lets only one copy per user and instance name run, using a local socket in a folder private to
 * the user. The constructors work out the socket's path and record in problem_ why there is none.
 * Claim takes turns with other starting copies through a lock file and asks any running copy to
 * show itself. If no copy answers, it listens on the socket, and if that fails it removes a stale
 * socket file and tries again. OnConnection serves later copies: it drops peers of another user
 * and emits ActivationRequested when the activate line arrives.
 */
#include "SingleInstance.h"

#include "app/RuntimeFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmar {
namespace {

constexpr int kConnectWaitMs = 1000;
const QByteArray kActivate = QByteArrayLiteral("activate\n");

// An empty folder yields an empty path and leaves problem as it is, so the caller's reason from
// FindRuntimeFolder survives.
QString SocketPath(const QString& folder, const QString& instanceName, QString& problem) {
    if (folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(instanceName + QStringLiteral(".socket"));
    // sun_path must also hold the terminating null byte, so a path whose local 8-bit bytes fill
    // the whole array is refused as well.
    if (static_cast<std::size_t>(path.toLocal8Bit().size()) >= sizeof(sockaddr_un::sun_path)) {
        problem = QStringLiteral("the path %1 is too long for a local socket").arg(path);
        return {};
    }
    return path;
}

} // namespace

bool PeerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // Uses SO_PEERCRED with the socket's descriptor and compares against the effective user id; a
    // failed call or a credential block of the wrong size counts as another user.
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                        &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

CSingleInstance::CSingleInstance(QString instanceName, QObject* parent) : QObject(parent) {
    const RuntimeFolder folder = FindRuntimeFolder();
    // The folder's problem is copied first, so SocketPath only overwrites it when the path is too
    // long.
    problem_ = QString::fromStdString(folder.problem);
    serverName_ = SocketPath(QString::fromStdString(folder.path), instanceName, problem_);
}

CSingleInstance::CSingleInstance(QString instanceName, const QString& folder, QObject* parent)
    : QObject(parent), serverName_(SocketPath(folder, instanceName, problem_)) {}

QString CSingleInstance::InstanceNameOf(const QString& executablePath) {
    return QFileInfo(executablePath).completeBaseName();
}

CSingleInstance::Answer CSingleInstance::AskRunningCopy() {
    QLocalSocket socket;
    // Claim calls this only after checking that serverName_ is not empty.
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kConnectWaitMs))
        return Answer::None;
    if (!PeerIsThisUser(socket)) {
        socket.abort(); // it learns nothing from this copy
        return Answer::OtherUser;
    }
    socket.write(kActivate);
    // The write is flushed within 1000 ms before disconnecting, so the request is not lost when
    // this copy ends.
    socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    return Answer::Shown;
}

CSingleInstance::ClaimResult CSingleInstance::Claim() {
    if (serverName_.isEmpty()) {
        if (problem_.isEmpty())
            problem_ = QStringLiteral("no private folder for the instance socket");
        return ClaimResult::Unavailable;
    }
    const QString foreign =
        QStringLiteral("%1 is held by a process of another user").arg(serverName_);
    // Copies started together take turns, so only one of them removes a stale socket.
    QLockFile lock(serverName_ + QStringLiteral(".lock"));
    // Waits at most 5 × 1000 = 5000 ms; the lock is released when it goes out of scope as Claim
    // returns.
    lock.tryLock(5 * kConnectWaitMs);
    switch (AskRunningCopy()) {
    case Answer::Shown:
        return ClaimResult::OtherShown;
    case Answer::OtherUser:
        problem_ = foreign;
        return ClaimResult::Unavailable;
    case Answer::None:
        break;
    }
    server_ = new QLocalServer(this);
    // Restricts the socket to this user, in addition to the peer check on each connection.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // Nobody answered, so a socket file left by a crashed copy is in the way; the folder
        // is this user's own, so nothing of anyone else's is removed.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) {
            problem_ = server_->errorString();
            delete server_;
            server_ = nullptr;
            // Another copy may have won the race: it is starting and will show itself.
            switch (AskRunningCopy()) {
            case Answer::Shown:
                return ClaimResult::OtherShown;
            case Answer::OtherUser:
                problem_ = foreign;
                break;
            case Answer::None:
                break;
            }
            return ClaimResult::Unavailable;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
    return ClaimResult::Claimed;
}

void CSingleInstance::OnConnection() {
    // One newConnection signal may stand for several waiting clients, so the loop takes them until
    // none is left.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The server parents the socket; deleting it after disconnect keeps finished connections
        // from piling up.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort(); // another user's process is neither obeyed nor answered
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Compares against "activate" without its newline, so a message is matched even if the
            // trailing line break is missing.
            if (socket->readAll().contains(kActivate.trimmed())) {
                emit ActivationRequested();
            }
        });
    }
}

} // namespace velmar
