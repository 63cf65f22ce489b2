#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace velmar {

// One copy per user and instance name: the first copy listens on a local socket named after
// both; a later copy connects, asks the first to show itself, and ends.
class CSingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit CSingleInstance(QString instanceName, QObject* parent = nullptr);

    // True when this copy is the first; false when another copy was asked to show itself (or
    // could not be told, because it is still starting) and this copy should end.
    bool Claim();
    QString ServerName() const { return serverName_; }

    // The instance name: the executable's file name without its extension.
    static QString InstanceNameOf(const QString& executablePath);

  signals:
    void ActivationRequested();

  private:
    bool AskRunningCopy();
    void OnConnection();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

} // namespace velmar
