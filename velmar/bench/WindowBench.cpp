// Prints how long the window program takes from process start to its sign-in dialog and from
// sign-in to the main window's first paint, next to a bare Qt dialog and window started the
// same way, and the CPU the idle window uses while the probe runs with no radio answering.
// The parent runs each case as a child process of this program and times the lines it prints.
#include "SingleInstance.h"
#include "UserLoginDlg.h"
#include "VelmarDlg.h"
#include "VelmarStartup.h"
#include "WindowTransferBench.h"
#include "users/Accounts.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace velmar;

// Seconds of CPU this process has used (user and system).
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Prints one line at the first paint of the watched widget's kind.
class PaintWatch : public QObject {
  public:
    PaintWatch(const char* dialogLine, const char* windowLine, bool endAtDialog)
        : dialogLine_(dialogLine), windowLine_(windowLine), endAtDialog_(endAtDialog) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && dialogDone_ && !hidden_ &&
            qobject_cast<QDialog*>(watched) != nullptr) {
            hidden_ = true;
            std::printf("dialog-closed\n");
            std::fflush(stdout);
        }
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (!dialogDone_ && qobject_cast<QDialog*>(widget->window()) != nullptr) {
                dialogDone_ = true;
                // The CPU figure depends far less on what else the machine runs than the time.
                std::printf("%s\ndialog-cpu %.4f\n", dialogLine_, CpuSeconds());
                std::fflush(stdout);
                if (endAtDialog_) {
                    // After this paint has reached the screen; nothing of the shut-down counts.
                    QTimer::singleShot(0, [] { std::_Exit(0); });
                }
            } else if (!windowDone_ && qobject_cast<QMainWindow*>(widget->window()) != nullptr) {
                windowDone_ = true;
                std::printf("%s\n", windowLine_);
                std::fflush(stdout);
            }
        }
        return false;
    }

  private:
    const char* dialogLine_;
    const char* windowLine_;
    bool endAtDialog_;
    bool dialogDone_ = false;
    bool windowDone_ = false;
    bool hidden_ = false;

  public:
    bool DialogPainted() const { return dialogDone_; }
};

// Fills in and accepts the sign-in dialog as soon as it is up (a user typing is not timed).
void AnswerSignIn(const PaintWatch& watch) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, &watch] {
        auto* login = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (login == nullptr || !login->isVisible() || !watch.DialogPainted()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        for (QLineEdit* edit : login->findChildren<QLineEdit*>()) {
            edit->setText(edit->echoMode() == QLineEdit::Password ? "bench" : "Bench");
        }
        std::printf("signing-in\n");
        std::fflush(stdout);
        login->accept();
    });
    timer->start(1);
}

// The child: the window program's start, or the bare Qt equivalent.
int RunChild(int argc, char** argv, const QString& mode, int idleSeconds, bool endAtDialog) {
    QApplication app(argc, argv);
    PaintWatch watch("dialog-painted", "window-painted", endAtDialog);
    app.installEventFilter(&watch);
    AnswerSignIn(watch);
    if (mode == "bare") {
        QDialog dialog;
        dialog.setWindowTitle("Login");
        new QLineEdit(&dialog);
        auto* password = new QLineEdit(&dialog);
        password->setEchoMode(QLineEdit::Password);
        password->move(0, 30);
        if (dialog.exec() != QDialog::Accepted) {
            return 1;
        }
        QMainWindow window;
        window.resize(1000, 700);
        window.show();
        QTimer::singleShot(2000, &app, &QCoreApplication::quit);
        return QApplication::exec();
    }
    SetUpApplication();
    // Named after the parent, so that two benchmarks on one machine do not answer each other.
    CSingleInstance instance(QStringLiteral("velmar-window-bench-%1").arg(getppid()));
    if (instance.Claim() == CSingleInstance::ClaimResult::OtherShown) {
        return 1;
    }
    // As the program starts: the sign-in first, the window built after OK.
    const std::unique_ptr<CVelmarDlg> window = SignInThenOpenWindow(&instance);
    if (!window) {
        return 1;
    }
    QTimer::singleShot(2000 + idleSeconds * 1000, &app, [idleSeconds] {
        if (idleSeconds > 0) {
            std::printf("cpu-total %.3f\n", CpuSeconds());
        }
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    if (idleSeconds > 0) {
        // CPU before the idle stretch, so the parent can take the difference.
        QTimer::singleShot(2000, &app, [] {
            std::printf("cpu-start %.3f\n", CpuSeconds());
            std::fflush(stdout);
        });
    }
    return QApplication::exec();
}

struct Run {
    double toDialog = 0;    // ms from start to the sign-in dialog's first paint
    double cpuToDialog = 0; // ms of the child's CPU until then
    double toWindow = 0;    // ms from OK in the sign-in dialog to the window's first paint
    double checking = 0;    // of which: until the dialog closed (the password check)
    double cpuIdle = -1;    // seconds of CPU over the idle stretch
    QString failure;        // why the run gave no figures; empty when it did
};

Run RunOnce(const QString& self, const QString& mode, int idleSeconds) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    Run run;
    double signingIn = 0;
    double cpuStart = 0;
    bool painted = false;
    // A child that hangs (a dialog nobody answers, a busy machine) is ended, never waited
    // for without bound; its run counts as failed instead of stopping the benchmark.
    const int limitMs = 60000 + 1000 * idleSeconds;
    clock.start();
    child.start(self, {QStringLiteral("--child"), mode, QString::number(idleSeconds)});
    if (!child.waitForStarted(limitMs)) {
        run.failure = QStringLiteral("did not start: ") + child.errorString();
        return run;
    }
    while (child.state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
        child.waitForReadyRead(std::max(1, limitMs - static_cast<int>(clock.elapsed())));
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (line == "dialog-painted") {
                run.toDialog = now;
            } else if (line.startsWith("dialog-cpu ")) {
                run.cpuToDialog = line.mid(11).toDouble() * 1000;
            } else if (line == "signing-in") {
                signingIn = now;
            } else if (line == "dialog-closed") {
                run.checking = now - signingIn;
            } else if (line == "window-painted") {
                run.toWindow = now - signingIn;
                painted = true;
            } else if (line.startsWith("cpu-start ")) {
                cpuStart = line.mid(10).toDouble();
            } else if (line.startsWith("cpu-total ")) {
                run.cpuIdle = line.mid(10).toDouble() - cpuStart;
            }
        }
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
        run.failure = QStringLiteral("still running after %1 s, ended").arg(limitMs / 1000);
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        run.failure = QStringLiteral("ended with status %1").arg(child.exitCode());
    }
    if (run.failure.isEmpty() && (run.toDialog <= 0 || !painted)) {
        run.failure = QStringLiteral("no sign-in dialog or no window painted");
    }
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--transfer-child") {
        return velmar::bench::RunTransferChild(argc, argv, std::max(1, std::atoi(argv[2])));
    }
    if (argc >= 4 && std::string_view(argv[1]) == "--child") {
        // "--child MODE 0 dialog" ends at the sign-in dialog's first paint (for instruction
        // counts under callgrind: valgrind --tool=callgrind velmar-window-bench --child ...).
        return RunChild(argc, argv, QString::fromUtf8(argv[2]), std::atoi(argv[3]),
                        argc >= 5 && std::string_view(argv[4]) == "dialog");
    }
    // Each figure as soon as it is known, also into a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idleSeconds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 20;
    const bool startupOnly = argc >= 4 && std::string_view(argv[3]) == "startup";

    // A settings folder of its own: one account, and a terminal on which no radio answers.
    QTemporaryDir config;
    qputenv("VELMAR_CONFIG_DIR", config.path().toUtf8());
    if (!CreateAccount("Bench", '1', "bench")) {
        std::fprintf(stderr, "velmar-window-bench: cannot write the account file\n");
        return 1;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "velmar-window-bench: no pseudo-terminal\n");
        return 1;
    }
    QFile settings(config.filePath("SerialPort.dll"));
    if (!settings.open(QIODevice::WriteOnly)) {
        return 1;
    }
    settings.write(QByteArray("[SerialPort]\nComPort=") + ptsname(master) + "\nBaud Rate=9600\n");
    settings.close();

    const QString self = QCoreApplication::applicationFilePath();
    std::printf("platform: %s; %d runs each, medians\n",
                qEnvironmentVariable("QT_QPA_PLATFORM", "default").toUtf8().constData(), runs);
    // The two kinds take turns, so that a busy moment of the machine falls on both alike.
    const QString modes[] = {QStringLiteral("bare"), QStringLiteral("velmar")};
    std::vector<double> toDialog[2];
    std::vector<double> cpuToDialog[2];
    std::vector<double> toWindow[2];
    std::vector<double> checking[2];
    for (int i = 0; i < runs; ++i) {
        for (int m = 0; m < 2; ++m) {
            const Run run = RunOnce(self, modes[m], 0);
            if (!run.failure.isEmpty()) {
                std::printf("%s run %d failed: %s\n", modes[m].toUtf8().constData(), i + 1,
                            run.failure.toUtf8().constData());
                continue;
            }
            toDialog[m].push_back(run.toDialog);
            cpuToDialog[m].push_back(run.cpuToDialog);
            toWindow[m].push_back(run.toWindow);
            checking[m].push_back(run.checking);
        }
    }
    for (int m = 0; m < 2; ++m) {
        std::printf("%-7s start to sign-in dialog painted %7.1f ms   OK to window painted "
                    "%7.1f ms (password check and dialog close %7.1f ms)\n",
                    modes[m].toUtf8().constData(), Median(toDialog[m]), Median(toWindow[m]),
                    Median(checking[m]));
    }
    if (toDialog[0].empty() || toDialog[1].empty()) {
        std::printf("start to sign-in dialog painted: no figures (every run of a kind failed)\n");
        ::close(master);
        return 1;
    }
    const double startRatio = Median(toDialog[1]) / Median(toDialog[0]);
    std::printf("start to sign-in dialog painted: velmar %.1f ms, bare Qt dialog %.1f ms: "
                "%.2f x (goal <= 1.30: %s)\n",
                Median(toDialog[1]), Median(toDialog[0]), startRatio,
                startRatio <= 1.3 ? "met" : "NOT met");
    std::printf("CPU of the process until then: velmar %.1f ms, bare Qt dialog %.1f ms: %.2f x\n",
                Median(cpuToDialog[1]), Median(cpuToDialog[0]),
                Median(cpuToDialog[1]) / std::max(0.001, Median(cpuToDialog[0])));
    if (startupOnly) {
        ::close(master);
        return 0;
    }
    const Run idle = RunOnce(self, QStringLiteral("velmar"), idleSeconds);
    if (!idle.failure.isEmpty() || idle.cpuIdle < 0) {
        std::printf("idle window: run failed: %s\n", idle.failure.toUtf8().constData());
    } else {
        std::printf("idle window, probe running, no radio: %.3f s CPU over %d s (%.2f %%)\n",
                    idle.cpuIdle, idleSeconds, 100.0 * idle.cpuIdle / idleSeconds);
    }
    ::close(master);
    velmar::bench::PrintTransferFigures(self, runs);
    return 0;
}
