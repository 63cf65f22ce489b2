// Read and Write through the programming window against velmar-sim paced at 9600 baud, next
// to velmar-cli doing the same and to the time the bytes need on the wire. The window runs in
// a child process of its own (a QApplication with widgets); the command line is timed from
// process start to exit.
#include "WindowTransferBench.h"

#include "StatusLight.h"
#include "VelmarDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace velmar::bench {
namespace {

constexpr int kBaud = 9600;
// What LinkBench counts too: bytes both ways, and the protocol's 100 ms pauses.
// Read: handshake (5 out, 5 back), 52 blocks (7 out, 15 back); pauses after the handshake
// and after the last block.
constexpr double kReadLimit = (10 + 52 * 22) * 10.0 / kBaud + 2 * 0.1;
// Write: handshake, 110 blocks (15 out, 5 back), handshake, reset; pauses after each
// handshake, after the last block and after the reset.
constexpr double kWriteLimit = (10 + 110 * 20 + 10 + 10) * 10.0 / kBaud + 4 * 0.1;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop until done() holds or the time runs out; false on time-out. The check
// rides on a 1 ms timer, so waiting costs the measured process next to nothing.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}

struct Simulator {
    QProcess process;
    QString port;

    bool Start(const QString& imagePath) {
        process.setProgram(QStringLiteral(VELMAR_SIM_PATH));
        process.setArguments({QStringLiteral("--baud"), QString::number(kBaud),
                              QStringLiteral("--image"), imagePath});
        process.start();
        for (int i = 0; i < 100 && !process.canReadLine(); ++i) {
            process.waitForReadyRead(100);
        }
        port = QString::fromUtf8(process.readLine()).trimmed();
        return !port.isEmpty();
    }
    ~Simulator() {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// Seconds from the command to the end of its transfer (the write includes the radio's
// reset), or a negative value when it failed.
double TimeCli(const QStringList& args) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(VELMAR_CLI_PATH), args);
    if (!cli.waitForFinished(60000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "velmar-window-bench: velmar-cli %s failed: %s\n",
                     args.join(' ').toUtf8().constData(), cli.readAll().constData());
        return -1;
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void PrintRow(const char* name, double window, double cli, double limit) {
    std::printf("%-6s window %6.3f s (%.2fx)   velmar-cli %6.3f s (%.2fx)   wire limit %6.3f s   "
                "window/cli %.2f\n",
                name, window, window / limit, cli, cli / limit, limit, window / cli);
}

} // namespace

int RunTransferChild(int argc, char** argv, int runs) {
    QApplication app(argc, argv);
    QTemporaryDir work;
    qputenv("VELMAR_CONFIG_DIR", work.path().toUtf8());
    qputenv("VELMAR_BACKUP_DIR", QDir(work.path()).filePath(QStringLiteral("backups")).toUtf8());
    const QString sample = QStringLiteral(VELMAR_SAMPLE_BIN);
    Simulator sim;
    if (!sim.Start(sample)) {
        std::fprintf(stderr, "velmar-window-bench: velmar-sim did not start\n");
        return 1;
    }

    // The command line first: the window's probe holds the port once it runs.
    std::vector<double> cliRead;
    std::vector<double> cliWrite;
    const QString readInto = QDir(work.path()).filePath(QStringLiteral("read.bin"));
    for (int i = 0; i < runs; ++i) {
        cliRead.push_back(
            TimeCli({QStringLiteral("read"), QStringLiteral("--port"), sim.port, readInto}));
        cliWrite.push_back(
            TimeCli({QStringLiteral("write"), QStringLiteral("--port"), sim.port, sample}));
    }

    QFile settings(QDir(work.path()).filePath(QStringLiteral("SerialPort.dll")));
    if (!settings.open(QIODevice::WriteOnly)) {
        return 1;
    }
    settings.write("[SerialPort]\nComPort=" + sim.port.toUtf8() + "\nBaud Rate=9600\n");
    settings.close();

    // Any message box is a failed transfer: it is counted and answered.
    int failures = 0;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&failures] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "velmar-window-bench: %s\n", box->text().toUtf8().constData());
            ++failures;
            box->done(QMessageBox::Ok);
        }
    });
    answerer.start(50);

    CVelmarDlg window;
    window.ApplyLevel('1');
    window.OpenFile(sample.toStdString());
    window.show();
    window.StartProbeTimer();
    const auto ready = [&window] {
        return window.Light()->Connected() && window.Transfers().ProbeHasRun() &&
               !window.Transfers().Busy();
    };
    if (!WaitUntil(ready, 20000)) {
        std::fprintf(stderr, "velmar-window-bench: the window found no radio\n");
        return 1;
    }
    std::vector<double> windowRead;
    std::vector<double> windowWrite;
    for (int i = 0; i < runs * 2; ++i) {
        const bool write = i % 2 == 1;
        if (!WaitUntil(ready, 20000)) {
            std::fprintf(stderr, "velmar-window-bench: the radio went away\n");
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        write ? window.Write() : window.Read();
        WaitUntil([&window] { return !window.Transfers().Busy(); }, 60000);
        (write ? windowWrite : windowRead)
            .push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    window.hide();

    std::printf("Read and Write at %d baud against velmar-sim, medians of %d:\n", kBaud, runs);
    PrintRow("read", Median(windowRead), Median(cliRead), kReadLimit);
    PrintRow("write", Median(windowWrite), Median(cliWrite), kWriteLimit);
    if (failures > 0) {
        std::printf("FAILED: %d transfers through the window showed a message\n", failures);
    }
    std::fflush(stdout);
    return failures > 0 ? 1 : 0;
}

void PrintTransferFigures(const QString& self, int runs) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(self, {QStringLiteral("--transfer-child"), QString::number(runs)});
    child.waitForFinished(-1);
}

} // namespace velmar::bench
