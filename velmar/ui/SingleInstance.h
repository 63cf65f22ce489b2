#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace velmar {

// One copy per user and instance name: the first copy listens on a local socket in a folder
// only its user can reach; a later copy connects, asks the first to show itself, and ends.
// Either side talks only to a peer of its own user.
class CSingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class ClaimResult {
        Claimed,     // this copy is the first
        OtherShown,  // a running copy of this user was asked to show itself: end this one
        Unavailable, // no claim is possible (Problem() says why): run without one
    };

    // The socket goes into the user's private runtime folder (FindRuntimeFolder).
    explicit CSingleInstance(QString instanceName, QObject* parent = nullptr);
    // The socket goes into folder, taken as it is (tests).
    CSingleInstance(QString instanceName, const QString& folder, QObject* parent = nullptr);

    ClaimResult Claim();
    QString Problem() const { return problem_; }
    // The socket's full path; empty when there is no private folder for it.
    QString ServerName() const { return serverName_; }

    // The instance name: the executable's file name without its extension.
    static QString InstanceNameOf(const QString& executablePath);

  signals:
    void ActivationRequested();

  private:
    enum class Answer { None, Shown, OtherUser };
    Answer AskRunningCopy();
    void OnConnection();

    QString serverName_;
    QString problem_;
    QLocalServer* server_ = nullptr;
};

// True when the process at the other end of a connected local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket);

} // namespace velmar
