/*
 * Tests the main window's CSV export and import, the backups that Read and Write keep, opening a
 * backup, and write-and-verify, using real temporary files and a radio simulator. Each test builds
 * a fresh window through Window or ConnectedWindow. Cleanup destroys that window and empties the
 * backup folder, so backup counts start at zero in every test. initTestCase points the app's
 * config and backup folders at temporary folders. A timer helper answers file dialogs, and
 * MessageBoxAnswerer records each message box the window shows.
 */
#include "UiTestSupport.h"
#include "VelmarDlg.h"
#include "app/Backups.h"
#include "data/ChannelCsv.h"
#include "data/FileCommands.h"

#include <QFileDialog>
#include <QFileInfo>
#include <memory>

using namespace velmar;
using velmar::test::MessageBoxAnswerer;
using velmar::test::Simulator;

namespace {

// Returns an empty array when the file cannot be opened, so a missing export fails the header
// check instead of stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next file dialog with path and keeps the folder it started in.
class FileDialogAnswer : public QObject {
  public:
    // The dialog opens inside the triggered command's modal loop, so a 20 ms timer polls from that
    // nested event loop. It notes the dialog's start folder and filters before it picks path_ and
    // accepts.
    explicit FileDialogAnswer(QString path) : path_(std::move(path)) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Ticks that come before the file dialog is visible, or while another modal widget is
            // active, return and keep the timer running.
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            // Stopping first means each answer object handles only the first visible file dialog.
            timer_.stop();
            startFolder = dialog->directory().absolutePath();
            nameFilters = dialog->nameFilters();
            dialog->selectFile(path_);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        timer_.start();
    }
    // Both fields stay empty until a dialog has been answered.
    QString startFolder;
    QStringList nameFilters;

  private:
    QString path_;
    // The timer belongs to the answer object, so its polling ends with the object's scope. The
    // tests wrap each answer in braces so it cannot answer a later dialog.
    QTimer timer_;
};

} // namespace

// The window's CSV, backup and verify commands against real files and the radio simulator.
class WindowExtrasTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir config_;
    QTemporaryDir backups_;
    std::unique_ptr<CVelmarDlg> window_;

    CVelmarDlg& Window() {
        // Replacing window_ destroys any earlier window before the new one is built, applied to
        // level '1', cleared with New and shown.
        window_ = std::make_unique<CVelmarDlg>();
        window_->ApplyLevel('1');
        window_->New();
        window_->show();
        return *window_;
    }

    // A window on a running simulator, its probe done, so that Read and Write go out.
    CVelmarDlg& ConnectedWindow(Simulator& sim) {
        const QString port = sim.WaitForPort();
        // An empty port means the simulator never reported one. qFatal ends the run, because every
        // later step would only time out. The port is written before the window is built.
        if (port.isEmpty() || !test::WritePortSettings(config_.path(), port)) {
            qFatal("simulator did not start");
        }
        CVelmarDlg& window = Window();
        window.StartProbeTimer();
        return window;
    }

    // File names only, in the order ListBackups returns them, so tests can match suffixes such as
    // "_read".
    QStringList Backups() const {
        QStringList names;
        for (const auto& path : ListBackups(backups_.path().toStdString())) {
            names << QString::fromStdString(path.filename().string());
        }
        return names;
    }

  private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        QVERIFY(backups_.isValid());
        // These variables are set before any window exists, so every window uses the temporary
        // folders.
        qputenv("VELMAR_CONFIG_DIR", config_.path().toUtf8());
        qputenv("VELMAR_BACKUP_DIR", backups_.path().toUtf8());
        // The default port names a path in the config folder that the tests never create.
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }

    void cleanup() {
        // The window is reset before the backup files are removed.
        window_.reset();
        for (const QString& name : QDir(backups_.path()).entryList(QDir::Files)) {
            QFile::remove(backups_.filePath(name));
        }
    }

    void csvExportThenImportThroughTheMenu() {
        QTemporaryDir work;
        CVelmarDlg& window = Window();
        window.OpenFile(VELMAR_SAMPLE_BIN);
        const EditorContents sample = window.Contents();

        const QString exported = work.filePath("channels.csv");
        {
            // The braces end this answer before the import opens its own dialog.
            FileDialogAnswer answer(exported);
            window.Command(CVelmarDlg::ID_FILE_EXPORT_CSV)->trigger();
            QCOMPARE(answer.nameFilters, QStringList{QStringLiteral("CSV Files (*.csv)")});
        }
        const QByteArray csv = ReadAll(exported);
        QVERIFY(csv.startsWith(QByteArray(kChannelCsvHeader.data(),
                                          static_cast<qsizetype>(kChannelCsvHeader.size()))));
        // More than one newline means the export has at least the header and one row.
        QVERIFY(csv.count('\n') > 1);

        // Into the same radio's settings with the channels cleared: they come back as they
        // were exported.
        for (auto& row : window.Contents().rows) {
            // Writing through the reference that Contents() returns clears every row in the editor
            // itself.
            row = ChannelRow{};
        }
        MessageBoxAnswerer answerer;
        {
            FileDialogAnswer answer(exported);
            window.Command(CVelmarDlg::ID_FILE_IMPORT_CSV)->trigger();
        }
        // The import may or may not report; the test allows zero or one box.
        QVERIFY2(answerer.boxes.size() <= 1, "one message at most");
        for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
            for (const Column column : {Column::RxFreq, Column::TxFreq, Column::RxCode,
                                        Column::TxCode, Column::Power, Column::Scan}) {
                // Only emptiness is compared, for six columns across channels 1 to kRowCount.
                QCOMPARE(window.Contents().Cell(channel, column).empty(),
                         sample.Cell(channel, column).empty());
            }
        }
        QCOMPARE(window.Contents().selections, sample.selections);
        std::string again;
        // A second export must match the first byte for byte; a value in the optional means the
        // export failed.
        QVERIFY(!ExportChannelsCsv(window.Contents(), again).has_value());
        QCOMPARE(QByteArray::fromStdString(again), csv);
    }

    void importTellsEverySkippedRowInOneMessage() {
        QTemporaryDir work;
        const QString path = work.filePath("mixed.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The three rows are locations 1, 2 and 40. The test expects location 1 to be imported and
        // the other two to be reported as skipped.
        file.write(
            QByteArray(kChannelCsvHeader.data(), static_cast<qsizetype>(kChannelCsvHeader.size())) +
            "\r\n"
            "1,Base,446.006250,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,12.50,,"
            "High,,,,,\r\n"
            "2,Far,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,"
            "High,,,,,\r\n"
            "40,Gone,446.100000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,"
            "High,,,,,\r\n");
        file.close();

        CVelmarDlg& window = Window();
        window.OpenFile(VELMAR_SAMPLE_BIN);
        MessageBoxAnswerer answerer;
        window.ImportCsvFile(path.toStdString());
        QCOMPARE(answerer.boxes.size(), std::size_t{1});
        const QString text = answerer.boxes[0].text;
        QVERIFY2(text.contains(QStringLiteral("Imported 1 of 3 rows.")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Line 3 (Location 2)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Line 4 (Location 40)")), qPrintable(text));
        QVERIFY(!window.Contents().Cell(1, Column::RxFreq).empty());
        QVERIFY(window.Contents().Cell(2, Column::RxFreq).empty());

        // A file with no usable row leaves the editor as it was.
        const EditorContents before = window.Contents();
        QFile bad(work.filePath("bad.csv"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // A file with no header gives a second message box, and the test requires the editor's
        // contents to stay unchanged.
        bad.write("no,header,here\n1,2,3\n");
        bad.close();
        window.ImportCsvFile(bad.fileName().toStdString());
        QCOMPARE(answerer.boxes.size(), std::size_t{2});
        QCOMPARE(window.Contents(), before);
    }

    // A short report ("Imported 0 of 0 rows.") still leaves its title room beside the title
    // bar's icon and buttons.
    void importReportLeavesRoomForItsTitle() {
        QTemporaryDir work;
        const QString path = work.filePath("header-only.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QByteArray(kChannelCsvHeader.data(), static_cast<qsizetype>(kChannelCsvHeader.size())) +
            "\r\n");
        file.close();

        CVelmarDlg& window = Window();
        MessageBoxAnswerer answerer;
        int width = 0;
        int wanted = 0;
        QString name;
        // Runs while the box is shown. The width it needs is the title's advance plus ten line
        // heights: an 80 px title with 20 px lines needs at least 280 px.
        answerer.onBox = [&](QMessageBox* box) {
            const QFontMetrics metrics(box->font());
            width = box->width();
            wanted = metrics.horizontalAdvance(box->windowTitle()) + metrics.height() * 10;
            name = box->accessibleName();
        };
        window.ImportCsvFile(path.toStdString());
        QCOMPARE(answerer.boxes.size(), std::size_t{1});
        QCOMPARE(answerer.boxes[0].caption, QStringLiteral("Import CSV"));
        QCOMPARE(answerer.boxes[0].text, QStringLiteral("Imported 0 of 0 rows."));
        QCOMPARE(name, QStringLiteral("Import CSV"));
        QVERIFY2(width >= wanted,
                 qPrintable(QStringLiteral("box %1 px, wanted %2 px").arg(width).arg(wanted)));
    }

    void readAndWriteKeepBackupsAndOpenBackupStartsThere() {
        Simulator sim;
        CVelmarDlg& window = ConnectedWindow(sim);
        MessageBoxAnswerer answerer;
        // Waits up to 20 s for the probe before starting the Read.
        QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 20000);
        window.Read();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy(), 60000);
        QVERIFY(answerer.boxes.empty());
        // The single Read leaves exactly one backup, and its name ends in "_read.bin".
        QCOMPARE(Backups().size(), qsizetype{1});
        QVERIFY(Backups()[0].endsWith(QStringLiteral("_read.bin")));
        QVERIFY2(window.StatusText().startsWith(QStringLiteral("Backup: ")),
                 qPrintable(window.StatusText()));
        const EditorContents read = window.Contents();

        // The test waits for the probe again before the Write.
        QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 20000);
        window.Write();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy(), 60000);
        QVERIFY(answerer.boxes.empty());
        QCOMPARE(Backups().size(), qsizetype{2});
        QCOMPARE(Backups().filter(QStringLiteral("_write")).size(), qsizetype{1});

        // The backup of the read opens as what was read; Save asks for a new name.
        window.New();
        // New clears the editor first, so the comparison below shows what the backup itself
        // loaded.
        const QString readBackup = backups_.filePath(Backups().filter("_read")[0]);
        FileDialogAnswer answer(readBackup);
        window.Command(CVelmarDlg::ID_FILE_OPEN_BACKUP)->trigger();
        // Canonical paths compare the folders even when their spellings differ.
        QCOMPARE(QDir(answer.startFolder).canonicalPath(), QDir(backups_.path()).canonicalPath());
        QCOMPARE(window.Contents(), read);
        // An empty file path is what makes Save ask for a new name.
        QVERIFY(window.FilePath().empty());
    }

    void backupThatCannotBeWrittenDoesNotStopTheRead() {
        QTemporaryDir work;
        // A plain file sits where the backup folder should be, so no backup can be created inside
        // it.
        const QString blocked = work.filePath("file-not-folder");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("VELMAR_BACKUP_DIR", blocked.toUtf8());
        Simulator sim;
        CVelmarDlg& window = ConnectedWindow(sim);
        MessageBoxAnswerer answerer;
        QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 20000);
        window.Read();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy(), 60000);
        // The folder is restored before the checks, because a failed QVERIFY returns early and the
        // blocked path would otherwise remain for later tests.
        qputenv("VELMAR_BACKUP_DIR", backups_.path().toUtf8());
        QVERIFY(answerer.boxes.empty());
        QVERIFY(window.Transfers().Results().empty());
        QVERIFY(!window.StatusText().isEmpty());
        QVERIFY(!window.StatusText().startsWith(QStringLiteral("Backup: ")));
        // The Read still filled the editor even though no backup could be written.
        QVERIFY(window.Contents().rows != EditorContents{}.rows);
    }

    void writeAndVerify_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("expected");
        // The "corrupted" row passes extra arguments to the simulator, and each row gives the
        // expected start of the report.
        QTest::newRow("sound") << QStringList{}
                               << QStringLiteral("Verified: the radio holds what was written");
        QTest::newRow("corrupted")
            << QStringList{QStringLiteral("--corrupt-write"), QStringLiteral("0x0300")}
            << QStringLiteral("Verify failed: first difference at address 0x0300");
    }

    void writeAndVerify() {
        QFETCH(QStringList, simArgs);
        QFETCH(QString, expected);
        Simulator sim(simArgs);
        CVelmarDlg& window = ConnectedWindow(sim);
        window.OpenFile(VELMAR_SAMPLE_BIN);
        MessageBoxAnswerer answerer;
        QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 20000);
        window.Command(CVelmarDlg::ID_PROGRAM_WRITE_VERIFY)->trigger();
        // Waits up to 120 s until verification has ended and a box has appeared.
        QTRY_VERIFY_WITH_TIMEOUT(!window.Verifying() && !answerer.boxes.empty(), 120000);
        QCOMPARE(answerer.boxes.size(), std::size_t{1});
        QCOMPARE(answerer.boxes[0].caption, QStringLiteral("Write and verify"));
        QVERIFY2(answerer.boxes[0].text.startsWith(expected), qPrintable(answerer.boxes[0].text));
        // The probe timer runs again once write-and-verify is finished.
        QTRY_VERIFY_WITH_TIMEOUT(window.ProbeTimer().isActive(), 10000);
        // The write and the read back each left a backup.
        QCOMPARE(Backups().filter(QStringLiteral("_write")).size(), qsizetype{1});
        QCOMPARE(Backups().filter(QStringLiteral("_read")).size(), qsizetype{1});
    }
};

QTEST_MAIN(WindowExtrasTest)
#include "WindowExtrasTest.moc"
