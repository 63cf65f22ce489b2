#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <unistd.h>

namespace velmar {
namespace {

constexpr int kConnectWaitMs = 1000;
const QByteArray kActivate = QByteArrayLiteral("activate\n");

} // namespace

CSingleInstance::CSingleInstance(QString instanceName, QObject* parent)
    : QObject(parent),
      serverName_(
          QStringLiteral("%1-%2").arg(instanceName).arg(static_cast<qulonglong>(::getuid()))) {}

QString CSingleInstance::InstanceNameOf(const QString& executablePath) {
    return QFileInfo(executablePath).completeBaseName();
}

bool CSingleInstance::AskRunningCopy() {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kConnectWaitMs)) {
        return false;
    }
    socket.write(kActivate);
    socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool CSingleInstance::Claim() {
    // Copies started together take turns, so only one of them removes a stale socket.
    QLockFile lock(QDir::temp().filePath(serverName_ + QStringLiteral(".lock")));
    lock.tryLock(5 * kConnectWaitMs);
    if (AskRunningCopy()) {
        return false;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // Nobody answered, so a socket file left by a crashed copy is in the way.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) {
            // Another copy won the race; it is starting and will show itself.
            AskRunningCopy();
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
    return true;
}

void CSingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(kActivate.trimmed())) {
                emit ActivationRequested();
            }
        });
    }
}

} // namespace velmar
