/*
 * Exercises the dialog that writes one radio image to several serial ports at once, using
 * simulated radios from the test support code. Most tests build the dialog with the sample image
 * and a preset port list, then shorten protocol and read-back timing through QuickOptions. They
 * drive it with key and mouse events and read the per-port results table. One temporary folder,
 * set up once in initTestCase, holds the configuration and backup folders for every test. The last
 * test reaches the dialog through the main window's command instead and checks which levels enable
 * it.
 */
#include "FleetWriteDlg.h"

#include "UiTestSupport.h"
#include "VelmarDlg.h"
#include "data/ImageFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

using namespace velmar;
using velmar::test::MessageBoxAnswerer;
using velmar::test::Simulator;

namespace {

// Loads the sample image into a zero-initialized RadioImage; qFatal ends the whole test program
// rather than failing one test.
RadioImage SampleImage() {
    RadioImage image{};
    if (LoadImageFile(VELMAR_SAMPLE_BIN, image)) {
        qFatal("sample image missing");
    }
    return image;
}

// Shortened protocol and read-back timings keep the tests fast, including the silent simulator's
// failed handshake; backups are written under the given folder.
FleetOptions QuickOptions(const QString& backups) {
    FleetOptions options;
    options.backupFolder = backups.toStdString();
    options.protocol.replyWait = std::chrono::milliseconds(150);
    options.protocol.settlePause = std::chrono::milliseconds(20);
    options.readBack.comeBackLimit = std::chrono::seconds(5);
    options.readBack.restartPause = std::chrono::milliseconds(20);
    return options;
}

QStringList ColumnTexts(QTableWidget* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        texts << table->item(row, column)->text();
    }
    return texts;
}

} // namespace

class FleetWriteDlgTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("VELMAR_CONFIG_DIR", dir_.path().toUtf8());
        qputenv("VELMAR_BACKUP_DIR", dir_.filePath(QStringLiteral("backups")).toUtf8());
    }

    // Four radios typed in by path, one silent and one that stores a byte wrongly: a row
    // each, with its own result.
    void fourSimulatorsAddedByPath() {
        // Two normal simulators, one started with --silent and one with --corrupt-write at 0x2A5;
        // the expected results below tie each flag to its row.
        Simulator good1, silent({QStringLiteral("--silent")}),
            corrupt({QStringLiteral("--corrupt-write"), QStringLiteral("0x2A5")}), good2;
        const QStringList ports = {good1.WaitForPort(), silent.WaitForPort(), corrupt.WaitForPort(),
                                   good2.WaitForPort()};
        // The preset port /dev/ttyUSB7 is listed first and left unchecked, so it gets no row in
        // the results.
        CFleetWriteDlg dlg(SampleImage(), {"/dev/ttyUSB7"});
        dlg.SetOptions(QuickOptions(dir_.filePath(QStringLiteral("fleet"))));
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Write to several radios"));
        QCOMPARE(dlg.PortList()->accessibleName(), QStringLiteral("Radios:"));
        QCOMPARE(dlg.AddField()->accessibleName(), QStringLiteral("Add port:"));
        QCOMPARE(dlg.ResultTable()->accessibleName(), QStringLiteral("Results:"));
        QCOMPARE(dlg.PortList()->item(0)->checkState(), Qt::Unchecked);
        QVERIFY(!dlg.StopButton()->isEnabled());

        for (const QString& port : ports) {
            dlg.AddField()->setFocus();
            QTest::keyClicks(dlg.AddField(), port);
            QTest::keyClick(dlg.AddField(), Qt::Key_Return);
            QVERIFY(dlg.AddField()->text().isEmpty());
        }
        // A port typed twice is checked again, not listed twice.
        QTest::keyClicks(dlg.AddField(), ports[0]);
        QTest::keyClick(dlg.AddField(), Qt::Key_Return);
        // Five entries: the preset port plus the four typed ones; typing ports[0] again did not
        // add a sixth.
        QCOMPARE(dlg.PortList()->count(), 5);
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(dlg.PortList()->item(i)->checkState(), Qt::Checked);
        }
        QVERIFY(!dlg.isHidden()); // Enter in the field neither writes nor closes

        // Verification makes the dialog read each image back, which is what exposes the corrupt
        // simulator's wrong byte.
        dlg.VerifyBox()->setChecked(true);
        QTest::mouseClick(dlg.WriteButton(), Qt::LeftButton);
        // Running is already true right after the click, so the write goes on while the event loop
        // runs; the wait below allows a minute for all four radios.
        QVERIFY(dlg.Running());
        QVERIFY(dlg.StopButton()->isEnabled());
        QVERIFY(!dlg.WriteButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.Running(), 60000);

        QTableWidget* table = dlg.ResultTable();
        // Rows follow the checked ports in the order they were added, so row i belongs to
        // ports[i].
        QCOMPARE(ColumnTexts(table, 0), ports);
        const QStringList results = ColumnTexts(table, 2);
        QCOMPARE(results[0], QStringLiteral("verified"));
        QCOMPARE(results[1], QStringLiteral("Handshaking failed"));
        QCOMPARE(results[2], QStringLiteral("Verify failed: first difference at address 0x02A5 "
                                            "(wrote 00, read FF)"));
        QCOMPARE(results[3], QStringLiteral("verified"));
        for (const QString& time : ColumnTexts(table, 3)) {
            QVERIFY2(time.endsWith(QStringLiteral(" s")), qPrintable(time));
        }
        auto* bar = qobject_cast<QProgressBar*>(table->cellWidget(0, 1));
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->value(), 100);
        QCOMPARE(dlg.Results().size(), std::size_t{4});
        QVERIFY(!dlg.Results()[0].readBackup.empty());
        test::Screenshot(&dlg, QStringLiteral("fleet-write"));
    }

    void nothingCheckedIsTold() {
        MessageBoxAnswerer answerer;
        CFleetWriteDlg dlg(SampleImage(), {"/dev/ttyUSB7"});
        dlg.show();
        dlg.StartWrite();
        QVERIFY(!dlg.Running());
        QCOMPARE(answerer.boxes.size(), std::size_t{1});
        QCOMPARE(answerer.boxes[0].text, QStringLiteral("Check the radios to write to."));
    }

    // Stop ends every radio at once; closing while a write runs stops it too.
    void stopAndCloseWhileWriting() {
        // 9600 baud slows both transfers enough for Stop to land in the middle of them.
        Simulator slow1({QStringLiteral("--baud"), QStringLiteral("9600")}),
            slow2({QStringLiteral("--baud"), QStringLiteral("9600")});
        const std::vector<std::string> ports = {slow1.WaitForPort().toStdString(),
                                                slow2.WaitForPort().toStdString()};
        CFleetWriteDlg dlg(SampleImage(), ports);
        dlg.SetOptions(QuickOptions(dir_.filePath(QStringLiteral("fleet"))));
        dlg.show();
        for (int i = 0; i < dlg.PortList()->count(); ++i) {
            dlg.PortList()->item(i)->setCheckState(Qt::Checked);
        }
        dlg.StartWrite();
        // Waits until the second radio has a progress bar above zero, so both writes are under way
        // when Stop is pressed.
        QTRY_VERIFY(dlg.ResultTable()->cellWidget(1, 1) != nullptr &&
                    qobject_cast<QProgressBar*>(dlg.ResultTable()->cellWidget(1, 1))->value() > 0);
        QTest::mouseClick(dlg.StopButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.Running(), 20000);
        QCOMPARE(ColumnTexts(dlg.ResultTable(), 2), (QStringList{"stopped", "stopped"}));

        dlg.StartWrite();
        QVERIFY(dlg.Running());
        // reject stops the running write before it returns: Running is false at once, with no
        // wait.
        dlg.reject();
        QVERIFY(!dlg.Running());
        QVERIFY(dlg.isHidden());
    }

    // The window's Program menu offers the dialog to an Admin only, with the stored port.
    void windowCommandIsAdminOnly() {
        Simulator radio;
        const QString port = radio.WaitForPort();
        QVERIFY(test::WritePortSettings(dir_.path(), port));
        CVelmarDlg window;
        window.ApplyLevel('0');
        window.OpenFile(VELMAR_SAMPLE_BIN);
        window.show();
        QAction* command = window.Command(CVelmarDlg::ID_PROGRAM_WRITE_FLEET);
        QVERIFY(command != nullptr);
        QCOMPARE(command->text(), QStringLiteral("Write to several radios..."));
        QVERIFY(!command->isEnabled());
        // Levels '0' and '2' leave the command disabled; of the three tried, only '1' enables it.
        window.ApplyLevel('2');
        QVERIFY(!command->isEnabled());
        window.ApplyLevel('1');
        QVERIFY(command->isEnabled());

        QStringList listed;
        // trigger blocks in the dialog's modal loop, so the list is read from this timer while the
        // dialog is the active modal widget; rejecting it lets trigger return.
        QTimer::singleShot(50, this, [&listed] {
            auto* dlg = qobject_cast<CFleetWriteDlg*>(QApplication::activeModalWidget());
            if (dlg == nullptr) {
                return;
            }
            for (int i = 0; i < dlg->PortList()->count(); ++i) {
                listed << dlg->PortList()->item(i)->text();
            }
            dlg->reject();
        });
        command->trigger();
        QVERIFY(listed.contains(port));
    }
};

QTEST_MAIN(FleetWriteDlgTest)
#include "FleetWriteDlgTest.moc"
