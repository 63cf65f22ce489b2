// Read and Write through the window, over and over, against the simulated radio: every cycle
// succeeds without a message, and the window's open descriptors stay as they were after the
// first cycle. Resident memory is printed first and last (under the sanitizers it grows with
// their quarantine, so the long run takes a release build: scripts/link-soak.sh).
// VELMAR_WINDOW_SOAK_CYCLES sets the cycles (each a read and a write; 5 by default).
#include "StatusLight.h"
#include "UiTestSupport.h"
#include "VelmarDlg.h"
#include "data/FileCommands.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace velmar;
using velmar::test::MessageBoxAnswerer;
using velmar::test::Simulator;

namespace {

long ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}

qsizetype OpenDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::NoDotAndDotDot | QDir::System)
        .size();
}

QString FirstBox(const MessageBoxAnswerer& answerer) {
    return answerer.boxes.empty() ? QString() : answerer.boxes.front().text;
}

} // namespace

class WindowSoakTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir config_;

  private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("VELMAR_CONFIG_DIR", config_.path().toUtf8());
        qputenv("VELMAR_BACKUP_DIR", config_.filePath(QStringLiteral("backups")).toUtf8());
    }

    void readAndWriteOverAndOver() {
        const int cycles = qEnvironmentVariableIsSet("VELMAR_WINDOW_SOAK_CYCLES")
                               ? qEnvironmentVariableIntValue("VELMAR_WINDOW_SOAK_CYCLES")
                               : 5;
        Simulator sim;
        const QString port = sim.WaitForPort();
        QVERIFY(!port.isEmpty());
        QVERIFY(test::WritePortSettings(config_.path(), port));
        EditorContents sample;
        RadioImage image{};
        QVERIFY(!OpenImageFile(VELMAR_SAMPLE_BIN, image, sample).has_value());

        CVelmarDlg window;
        window.ApplyLevel('1');
        window.New();
        window.show();
        MessageBoxAnswerer answerer;
        window.StartProbeTimer();
        QTRY_VERIFY_WITH_TIMEOUT(window.Light()->Connected(), 20000);

        long firstRss = 0;
        qsizetype firstFds = 0;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 5000);
            window.Read();
            QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy(), 60000);
            QVERIFY2(answerer.boxes.empty(), qPrintable(FirstBox(answerer)));
            QCOMPARE(window.Contents(), sample);

            QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 5000);
            window.Write();
            QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy() && window.ProbeTimer().isActive(),
                                     60000);
            QVERIFY2(answerer.boxes.empty(), qPrintable(FirstBox(answerer)));
            QVERIFY(window.Transfers().Results().empty());
            // The same moment of every cycle: the radio answers, so the port is open.
            QTRY_VERIFY_WITH_TIMEOUT(window.Light()->Connected(), 20000);

            if (cycle == 1) {
                firstRss = ResidentKiB();
                firstFds = OpenDescriptors();
            }
            if (cycle == cycles) {
                std::printf("[ figures  ] %d read and write cycles: resident memory %ld KiB after "
                            "the first, %ld KiB after the last; open descriptors %lld and %lld\n",
                            cycles, firstRss, ResidentKiB(), static_cast<long long>(firstFds),
                            static_cast<long long>(OpenDescriptors()));
                QCOMPARE(OpenDescriptors(), firstFds);
            }
        }
    }
};

QTEST_MAIN(WindowSoakTest)
#include "WindowSoakTest.moc"
