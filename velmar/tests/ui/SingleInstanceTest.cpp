#include "SingleInstance.h"

#include "UiTestSupport.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmar;

class SingleInstanceTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;

    // A copy of the program under its own name, so the test meets no other running copy.
    QString ProgramCopy() {
        const QString name = "velmar-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QString path = dir_.filePath(name);
        if (!QFile::copy(QStringLiteral(VELMAR_GUI_PATH), path)) {
            return {};
        }
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

  private slots:
    void instanceNameIsTheFileNameWithoutExtension() {
        QCOMPARE(CSingleInstance::InstanceNameOf("/opt/velmar/bin/Velmar.exe"),
                 QStringLiteral("Velmar"));
        QCOMPARE(CSingleInstance::InstanceNameOf("/usr/bin/velmar"), QStringLiteral("velmar"));
        QVERIFY(CSingleInstance("velmar").ServerName().startsWith("velmar-"));
        QVERIFY(CSingleInstance("velmar").ServerName() != CSingleInstance("other").ServerName());
    }

    void secondClaimAsksTheFirstToShowItself() {
        const QString name = "velmar-test-" + QUuid::createUuid().toString(QUuid::Id128);
        CSingleInstance first(name);
        QVERIFY(first.Claim());
        QSignalSpy shown(&first, &CSingleInstance::ActivationRequested);
        CSingleInstance second(name);
        QVERIFY(!second.Claim());
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
    }

    void staleSocketDoesNotBlockTheNextStart() {
        const QString name = "velmar-test-" + QUuid::createUuid().toString(QUuid::Id128);
        const QString serverName = CSingleInstance(name).ServerName();
        // A bound socket file nobody listens on, as a crashed copy leaves it.
        const QByteArray path = QDir(QDir::tempPath()).filePath(serverName).toLocal8Bit();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(static_cast<std::size_t>(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
        CSingleInstance next(name);
        QVERIFY(next.Claim());
        QSignalSpy shown(&next, &CSingleInstance::ActivationRequested);
        QVERIFY(!CSingleInstance(name).Claim());
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
    }

    // Two processes: the second copy ends with status 0 and leaves the first running.
    void twoProcesses() {
        const QString program = ProgramCopy();
        QVERIFY(!program.isEmpty());
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(program, {});
        QVERIFY(first.waitForStarted(30000));
        // The first copy is waiting at its sign-in; give it time to listen.
        const QString server = CSingleInstance(QFileInfo(program).fileName()).ServerName();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(server);
                return probe.waitForConnected(200);
            }(),
            60000);
        QProcess second;
        second.start(program, {});
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A copy that crashed leaves its socket behind; the next start runs all the same.
        first.kill();
        first.waitForFinished(30000);
        QProcess third;
        third.start(program, {});
        QVERIFY(third.waitForStarted(30000));
        QVERIFY(!third.waitForFinished(8000)); // still running: it took over
        third.kill();
        third.waitForFinished(30000);
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
