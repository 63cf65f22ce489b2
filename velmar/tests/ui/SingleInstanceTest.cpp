#include "SingleInstance.h"

#include "UiTestSupport.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmar;

namespace {

constexpr uid_t kNobody = 65534;

void Put(int fd, const void* data, std::size_t length) {
    if (::write(fd, data, length) < 0) {
        ::_exit(6);
    }
}

int BoundSocket(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A process of another user ("nobody") at one end of a socket: it either listens at path and
// reports what the first caller sends it, or connects to path, sends "activate" and reports
// what it is answered. Only system calls in the child: the parent has threads.
class OtherUserPeer {
  public:
    OtherUserPeer(const QByteArray& path, bool listen) {
        if (::geteuid() != 0 || ::pipe(pipe_) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ != 0) {
            ::close(pipe_[1]);
            return;
        }
        ::close(pipe_[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(3);
        }
        char got[64] = {};
        ssize_t length = 0;
        if (listen) {
            const int fd = BoundSocket(path);
            if (fd < 0 || ::listen(fd, 4) != 0) {
                ::_exit(4);
            }
            Put(pipe_[1], "L", 1);
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 5000) == 1) {
                const int peer = ::accept(fd, nullptr, nullptr);
                pollfd data{peer, POLLIN, 0};
                if (::poll(&data, 1, 1500) == 1) {
                    length = ::read(peer, got, sizeof got - 1);
                }
            }
        } else {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::_exit(5);
            }
            Put(pipe_[1], "C", 1);
            Put(fd, "activate\n", 9);
            pollfd data{fd, POLLIN, 0};
            if (::poll(&data, 1, 1500) == 1) {
                length = ::read(fd, got, sizeof got - 1); // 0: the connection was closed
            }
        }
        Put(pipe_[1], got, length > 0 ? static_cast<std::size_t>(length) : 0);
        ::_exit(0);
    }
    ~OtherUserPeer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            ::close(pipe_[0]);
        }
    }
    bool Started() const { return pid_ > 0; }
    // Waits for the child to be listening or connected.
    bool Ready() {
        char mark = 0;
        return pid_ > 0 && ::read(pipe_[0], &mark, 1) == 1;
    }
    // What the peer was sent or answered, once it has ended.
    QByteArray Received() {
        QByteArray all;
        char buffer[64];
        for (ssize_t n = 0; (n = ::read(pipe_[0], buffer, sizeof buffer)) > 0;) {
            all.append(buffer, n);
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        ::close(pipe_[0]);
        return all;
    }

  private:
    int pipe_[2] = {-1, -1};
    pid_t pid_ = -1;
};

} // namespace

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
        QVERIFY(CSingleInstance("velmar").ServerName().endsWith("/velmar.socket"));
        QVERIFY(CSingleInstance("velmar").ServerName() != CSingleInstance("other").ServerName());
        // Not in the shared temporary folder, but in one only this user can reach.
        const QFileInfo folder(QFileInfo(CSingleInstance("velmar").ServerName()).path());
        QVERIFY(folder.absoluteFilePath() != QDir::temp().absolutePath());
        struct stat info {};
        QCOMPARE(::lstat(folder.absoluteFilePath().toLocal8Bit().constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 077, 0u);
        QCOMPARE(info.st_uid, ::geteuid());
    }

    void secondClaimAsksTheFirstToShowItself() {
        const QString name = "velmar-test-" + QUuid::createUuid().toString(QUuid::Id128);
        CSingleInstance first(name);
        QCOMPARE(first.Claim(), CSingleInstance::ClaimResult::Claimed);
        QSignalSpy shown(&first, &CSingleInstance::ActivationRequested);
        CSingleInstance second(name);
        QCOMPARE(second.Claim(), CSingleInstance::ClaimResult::OtherShown);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
    }

    void staleSocketDoesNotBlockTheNextStart() {
        const QString name = "velmar-test-" + QUuid::createUuid().toString(QUuid::Id128);
        const QString serverName = CSingleInstance(name).ServerName();
        // A bound socket file nobody listens on, as a crashed copy leaves it.
        const QByteArray path = serverName.toLocal8Bit();
        const int fd = BoundSocket(path);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
        CSingleInstance next(name);
        QCOMPARE(next.Claim(), CSingleInstance::ClaimResult::Claimed);
        QSignalSpy shown(&next, &CSingleInstance::ActivationRequested);
        QCOMPARE(CSingleInstance(name).Claim(), CSingleInstance::ClaimResult::OtherShown);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
    }

    // Where the socket used to live, in the shared temporary folder, another user can leave a
    // file or a listening socket: neither may stop a start any more.
    void hostileFilesInTheOldPlaceAreIgnored() {
        const QString name = "velmar-test-" + QUuid::createUuid().toString(QUuid::Id128);
        const QString oldPlace = QDir::temp().filePath(
            QStringLiteral("%1-%2").arg(name).arg(static_cast<qulonglong>(::getuid())));
        const int fd = BoundSocket(oldPlace.toLocal8Bit());
        QVERIFY(fd >= 0);
        QCOMPARE(::listen(fd, 4), 0);
        QFile lockFile(oldPlace + ".lock");
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        lockFile.write("99999\nvelmar\nhost\n");
        lockFile.close();
        CSingleInstance instance(name);
        QCOMPARE(instance.Claim(), CSingleInstance::ClaimResult::Claimed);
        pollfd wait{fd, POLLIN, 0};
        QCOMPARE(::poll(&wait, 1, 200), 0); // the old place learnt nothing of the start
        ::close(fd);
        QFile::remove(oldPlace);
        QFile::remove(oldPlace + ".lock");
    }

    // A listening socket of another user where the copy looks: it is neither told anything nor
    // taken for a running copy; the start goes on without a claim and says why.
    void listenerOfAnotherUserIsNotTrusted() {
        QTemporaryDir open;
        QVERIFY(open.isValid());
        QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777));
        CSingleInstance instance("velmar", open.path());
        OtherUserPeer peer(instance.ServerName().toLocal8Bit(), true);
        if (!peer.Started()) {
            QSKIP("needs root to run a process as another user");
        }
        QVERIFY(peer.Ready());
        QCOMPARE(instance.Claim(), CSingleInstance::ClaimResult::Unavailable);
        QVERIFY2(instance.Problem().contains("another user"), qPrintable(instance.Problem()));
        QCOMPARE(peer.Received(), QByteArray());
    }

    // A process of another user that reaches the socket is neither obeyed nor answered.
    void callerOfAnotherUserIsIgnored() {
        QTemporaryDir open;
        QVERIFY(open.isValid());
        QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777));
        CSingleInstance instance("velmar", open.path());
        QCOMPARE(instance.Claim(), CSingleInstance::ClaimResult::Claimed);
        QFile::setPermissions(instance.ServerName(), QFileDevice::Permissions(0x7777));
        QSignalSpy shown(&instance, &CSingleInstance::ActivationRequested);
        OtherUserPeer peer(instance.ServerName().toLocal8Bit(), false);
        if (!peer.Started()) {
            QSKIP("needs root to run a process as another user");
        }
        QVERIFY(peer.Ready());
        QTest::qWait(1000); // the connection is handled meanwhile
        QCOMPARE(peer.Received(), QByteArray());
        QCOMPARE(shown.size(), 0);
    }

    // No private folder can be had (another user made the fallback folder): the program says
    // why and starts all the same.
    void startsAnywayWithoutAClaim() {
        const QString program = ProgramCopy();
        QVERIFY(!program.isEmpty());
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString fallback =
            base.filePath(QStringLiteral("velmar-runtime-%1").arg(::geteuid()));
        QVERIFY(QDir().mkdir(fallback));
        if (::geteuid() != 0 ||
            ::chown(fallback.toLocal8Bit().constData(), kNobody, kNobody) != 0) {
            QSKIP("needs root to give a folder to another user");
        }
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("XDG_RUNTIME_DIR");
        environment.insert("TMPDIR", base.path());
        copy.setProcessEnvironment(environment);
        copy.start(program, {});
        QVERIFY(copy.waitForStarted(30000));
        QVERIFY(!copy.waitForFinished(8000)); // still running
        const QByteArray said = copy.readAllStandardError();
        QVERIFY2(said.contains("cannot make sure that only one copy runs") &&
                     said.contains("belongs to another user") && said.contains("starting anyway"),
                 said.constData());
        copy.kill();
        copy.waitForFinished(30000);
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
        QVERIFY(second.readAllStandardError().contains("already running")); // never silent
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
