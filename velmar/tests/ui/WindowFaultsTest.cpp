#include "ProcessDlg.h"
#include "StatusLight.h"
#include "UiTestSupport.h"
#include "VelmarDlg.h"

#include <QPointer>
#include <memory>

using namespace velmar;
using velmar::test::MessageBoxAnswerer;
using velmar::test::Simulator;

namespace {

// The progress window while it is up, or null.
CProcessDlg* VisibleProgress() {
    auto* progress = qobject_cast<CProcessDlg*>(QApplication::activeModalWidget());
    return progress != nullptr && progress->isVisible() ? progress : nullptr;
}

} // namespace

// Faults of the programming window seen by users: transfers, closing, sign-out.
class WindowFaultsTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir config_;
    std::unique_ptr<CVelmarDlg> window_;

    // A signed-in window holding the sample, probing the port the settings name.
    CVelmarDlg& ProbingWindow(const QString& port) {
        if (!test::WritePortSettings(config_.path(), port)) {
            qFatal("cannot write the port settings");
        }
        window_ = std::make_unique<CVelmarDlg>();
        window_->ApplyLevel('1');
        window_->OpenFile(VELMAR_SAMPLE_BIN);
        window_->show();
        window_->StartProbeTimer();
        return *window_;
    }

  private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("VELMAR_CONFIG_DIR", config_.path().toUtf8());
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }

    void cleanup() {
        window_.reset();
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }

    // A write that fails, and fails again on its automatic repeat, must leave every later
    // transfer behind a modal progress window, and the window must not close under a transfer.
    void transfersAfterAFailedWriteShowProgressAndBlockClosing() {
        MessageBoxAnswerer answerer;
        {
            Simulator stopping({QStringLiteral("--stop-after"), QStringLiteral("40")});
            const QString port = stopping.WaitForPort();
            QVERIFY(!port.isEmpty());
            CVelmarDlg& window = ProbingWindow(port);
            QTRY_VERIFY_WITH_TIMEOUT(window.Light()->Connected(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 5000);
            window.Write();
            QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy(), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(!answerer.boxes.empty(), 20000);
            QCOMPARE(answerer.boxes.back().text, QStringLiteral("Handshaking failed"));
        }
        CVelmarDlg& window = *window_;
        QTRY_VERIFY_WITH_TIMEOUT(!window.Light()->Connected(), 20000);
        answerer.boxes.clear();

        // A slow radio, so the transfer runs long enough to be watched.
        Simulator slow({QStringLiteral("--delay"), QStringLiteral("20")});
        const QString port = slow.WaitForPort();
        QVERIFY(!port.isEmpty());
        QVERIFY(test::WritePortSettings(config_.path(), port));
        QTRY_VERIFY_WITH_TIMEOUT(window.Light()->Connected(), 20000);

        struct Watch {
            bool progressSeen = false;
            bool closeTried = false;
            bool closeAccepted = false;
            bool closeWithoutDialogAccepted = false;
        };
        for (const bool hideProgress : {false, true, false}) {
            Watch watch;
            QTimer watcher;
            watcher.setInterval(10);
            connect(&watcher, &QTimer::timeout, this, [&] {
                CProcessDlg* progress = VisibleProgress();
                if (progress == nullptr || watch.closeTried) {
                    return;
                }
                watch.progressSeen = true;
                watch.closeTried = true;
                watch.closeAccepted = window.close();
                if (hideProgress) {
                    // Even with its progress window gone, a running transfer keeps the
                    // window open.
                    progress->done(0);
                    watch.closeWithoutDialogAccepted = window.close();
                }
            });
            watcher.start();
            QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 5000);
            window.Read();
            QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy(), 60000);
            watcher.stop();
            QVERIFY(watch.progressSeen);
            QVERIFY(!watch.closeAccepted);
            QVERIFY(!watch.closeWithoutDialogAccepted);
            QVERIFY(window.isVisible());
            QVERIFY2(answerer.boxes.empty(),
                     answerer.boxes.empty() ? "" : qPrintable(answerer.boxes[0].text));
        }

        // A write too shows its progress window.
        bool writeProgressSeen = false;
        QTimer watcher;
        watcher.setInterval(10);
        connect(&watcher, &QTimer::timeout, this,
                [&] { writeProgressSeen = writeProgressSeen || VisibleProgress() != nullptr; });
        watcher.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 5000);
        window.Write();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy(), 60000);
        QVERIFY(writeProgressSeen);
        QVERIFY(answerer.boxes.empty());
        // Once nothing runs, the window closes.
        QVERIFY(window.close());
    }
};

QTEST_MAIN(WindowFaultsTest)
#include "WindowFaultsTest.moc"
