#include "ProcessDlg.h"

#include "DialogTestTools.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

using velmar::CProcessDlg;
using velmar::IProgress;

namespace {

QProgressBar* Bar(QWidget* dialog) {
    return dialog->findChild<QProgressBar*>();
}

// What a read transfer does to the window: title, a position per block, close.
void ReadLikeTransfer(IProgress& progress) {
    progress.SetPosition(0);
    progress.SetTitle("Reading...");
    for (int address = 0x0250; address <= 0x03E8; address += 8) {
        progress.SetPosition((address - 0x0250) * 100 / 416);
    }
    progress.Close();
}

} // namespace

// The progress window driven from worker threads, as the transfers drive it.
class ProcessDlgTest : public QObject {
    Q_OBJECT
  private slots:
    void startsWithoutTitleAtZero() {
        CProcessDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString());
        QVERIFY(Bar(&dlg) != nullptr);
        QCOMPARE(Bar(&dlg)->minimum(), 0);
        QCOMPARE(Bar(&dlg)->maximum(), 100);
        QCOMPARE(dlg.Position(), 0);
        QVERIFY(dlg.isModal());
    }

    void workerThreadDrivesItAndEndsTheModalLoop() {
        CProcessDlg dlg;
        QSignalSpy titles(&dlg, &QWidget::windowTitleChanged);
        QSignalSpy positions(Bar(&dlg), &QProgressBar::valueChanged);
        std::atomic<bool> wasVisible{false};
        std::thread worker;
        // The transfer starts once the window is up, as the window shows it before the
        // transfer's first frame could come back.
        QTimer::singleShot(0, &dlg, [&] {
            wasVisible = dlg.isVisible();
            worker = std::thread([&] { ReadLikeTransfer(dlg); });
        });
        dlg.ShowModal(); // returns only through Close()
        worker.join();
        QVERIFY(wasVisible);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(titles.size(), 2); // "Reading...", then empty again for the next transfer
        QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("Reading..."));
        QVERIFY(positions.size() > 1);
        QCOMPARE(positions.at(positions.size() - 2).at(0).toInt(), 98);
        QCOMPARE(dlg.windowTitle(), QString());
        QCOMPARE(dlg.Position(), 0);
    }

    void userCannotCloseItWhileATransferRuns() {
        CProcessDlg dlg;
        bool stillOpen = false;
        std::thread transfer;
        QTimer::singleShot(0, &dlg, [&] {
            QTest::keyClick(&dlg, Qt::Key_Escape);
            dlg.close(); // the close box
            dlg.reject();
            QCoreApplication::processEvents();
            stillOpen = dlg.isVisible();
            transfer = std::thread([&] { dlg.Close(); });
        });
        dlg.ShowModal();
        transfer.join();
        QVERIFY(stillOpen);
        QVERIFY(!dlg.isVisible());
    }

    void closeHandledBeforeShowingEndsTheNextShowAtOnce() {
        CProcessDlg dlg;
        std::thread([&] { ReadLikeTransfer(dlg); }).join();
        QCoreApplication::processEvents(); // something ran the event loop before the show
        QTimer watchdog;
        bool blocked = false;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &dlg, [&] {
            blocked = true;
            dlg.Close();
        });
        watchdog.start(20000);
        dlg.ShowModal();
        QVERIFY(!blocked);
        // The pending close is used up: the next show waits for its own transfer.
        std::thread transfer;
        QTimer::singleShot(0, &dlg, [&] { transfer = std::thread([&] { dlg.Close(); }); });
        dlg.ShowModal();
        transfer.join();
        QVERIFY(!dlg.isVisible());
    }

    void manyUpdatesFromTwoThreads() {
        CProcessDlg dlg;
        std::thread first;
        std::thread second;
        QTimer::singleShot(0, &dlg, [&] {
            first = std::thread([&] {
                for (int i = 0; i < 2000; ++i) {
                    dlg.SetPosition(i % 101);
                }
            });
            second = std::thread([&] {
                for (int i = 0; i < 2000; ++i) {
                    dlg.SetTitle(i % 2 == 0 ? "Writing..." : "Reading...");
                }
                first.join();
                dlg.SetPosition(250); // out of range: clamped
                dlg.Close();
            });
        });
        QSignalSpy positions(Bar(&dlg), &QProgressBar::valueChanged);
        dlg.ShowModal();
        second.join();
        QVERIFY(!positions.isEmpty());
        QCOMPARE(positions.at(positions.size() - 2).at(0).toInt(), 100);
    }
};

QTEST_MAIN(ProcessDlgTest)
#include "ProcessDlgTest.moc"
