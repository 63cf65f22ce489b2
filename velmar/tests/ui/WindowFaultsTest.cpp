#include "MessageBoxes.h"
#include "ProcessDlg.h"
#include "StatusLight.h"
#include "UiTestSupport.h"
#include "UserLoginDlg.h"
#include "VelmarDlg.h"
#include "data/ChannelCsv.h"
#include "data/CsvImportReport.h"
#include "data/FileCommands.h"
#include "grid/ChannelGrid.h"
#include "grid/ChannelModel.h"
#include "users/Accounts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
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

// Answers the next sign-in dialog with name and password, or cancels it when name is empty;
// keeps where the dialog stood.
class LoginAnswer : public QObject {
  public:
    LoginAnswer(QString name, QString password)
        : name_(std::move(name)), password_(std::move(password)) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* login = qobject_cast<CUserLoginDlg*>(QApplication::activeModalWidget());
            if (login == nullptr || !login->isVisible()) {
                return;
            }
            timer_.stop();
            frame = login->frameGeometry();
            screen = login->screen()->availableGeometry();
            if (name_.isEmpty()) {
                login->reject();
                return;
            }
            for (QLineEdit* edit : login->findChildren<QLineEdit*>()) {
                edit->setText(edit->echoMode() == QLineEdit::Password ? password_ : name_);
            }
            login->accept();
        });
        timer_.start();
    }
    QRect frame;
    QRect screen;

  private:
    QString name_;
    QString password_;
    QTimer timer_;
};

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
        QVERIFY(CreateAccount("Admin", '1', "secret"));
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }

    void cleanup() {
        window_.reset();
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }

    // The program's own event loop ends when the sign-in after Logout is cancelled, so the
    // process goes and with it the single-instance claim; and the sign-in stands in the middle
    // of the screen, not over the window that is not shown yet.
    void cancelAtLogoutEndsTheProgram() {
        window_ = std::make_unique<CVelmarDlg>();
        {
            LoginAnswer answer(QStringLiteral("Admin"), QStringLiteral("secret"));
            QVERIFY(window_->Start());
            QVERIFY(answer.frame.isValid());
            QVERIFY2((answer.frame.center() - answer.screen.center()).manhattanLength() <= 6,
                     qPrintable(QStringLiteral("dialog centre %1,%2, screen centre %3,%4")
                                    .arg(answer.frame.center().x())
                                    .arg(answer.frame.center().y())
                                    .arg(answer.screen.center().x())
                                    .arg(answer.screen.center().y())));
        }
        LoginAnswer cancel{QString(), QString()};
        QTimer::singleShot(0, window_.get(), [this] { window_->Logout(); });
        // Without the fix the loop never ends; the guard ends it with another status.
        QTimer::singleShot(20000, this, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window_->isVisible());
        QVERIFY((cancel.frame.center() - cancel.screen.center()).manhattanLength() <= 6);
    }

    // A Factory user can scroll to the last channel but edit none.
    void factoryTableScrollsButIsReadOnly() {
        window_ = std::make_unique<CVelmarDlg>();
        CVelmarDlg& window = *window_;
        window.ApplyLevel('2');
        window.OpenFile(VELMAR_SAMPLE_BIN);
        window.show();
        window.activateWindow(); // keys go to the active window's focus, as on a desktop
        QVERIFY(QTest::qWaitForWindowActive(&window));
        CChannelGrid* grid = window.Grid();
        QScrollBar* bar = grid->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        // The wheel, as the user tried it: notch by notch (Qt scrolls at most a page per event,
        // and a page is a few rows on a small or scaled screen).
        const QPoint at = grid->viewport()->rect().center();
        for (int notch = 0; notch < 40; ++notch) {
            QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &wheel);
        }
        QCOMPARE(bar->value(), bar->maximum());
        const QModelIndex last = grid->Model().index(31, 0);
        QVERIFY(grid->visualRect(last).intersects(grid->viewport()->rect()));
        // The keyboard reaches every cell too.
        grid->setFocus();
        grid->setCurrentIndex(grid->Model().index(0, 0));
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex().row(), 31);

        // No edit gets through: not by typing, F2, double-click or a direct write.
        const EditorContents before = window.Contents();
        const QModelIndex cell = grid->Model().index(1, 0);
        grid->setCurrentIndex(cell);
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(grid, QStringLiteral("9"));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!grid->Model().setData(cell, QStringLiteral("450.00000")));
        grid->EndEditing();
        QCOMPARE(window.Contents(), before);

        // A level that may edit makes the table editable again.
        window.ApplyLevel('1');
        QVERIFY(grid->Model().setData(cell, QStringLiteral("450.00000")));
    }

    // Import CSV takes the command line's size limit and lists a bounded number of rows.
    void importCsvIsBoundedInSizeAndInItsReport() {
        QTemporaryDir work;
        window_ = std::make_unique<CVelmarDlg>();
        CVelmarDlg& window = *window_;
        window.ApplyLevel('1');
        window.OpenFile(VELMAR_SAMPLE_BIN);
        window.show();
        const EditorContents sample = window.Contents();
        std::string csv;
        QVERIFY(!ExportChannelsCsv(sample, csv).has_value());
        MessageBoxAnswerer answerer;

        const QString large = work.filePath(QStringLiteral("large.csv"));
        {
            QFile file(large);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(csv));
            file.write(QByteArray(static_cast<qsizetype>(kMaxCsvBytes), '\n'));
        }
        window.New();
        window.ImportCsvFile(large.toStdString());
        QCOMPARE(answerer.boxes.size(), std::size_t{1});
        QVERIFY2(answerer.boxes[0].text.contains(QStringLiteral("too large")),
                 qPrintable(answerer.boxes[0].text));
        QCOMPARE(window.Contents(), EditorContents{});

        // 100 rows the radio cannot take: twenty are named, the rest counted.
        std::string skipping = csv;
        for (int i = 0; i < 100; ++i) {
            skipping += "99,,446.00625\r\n";
        }
        const QString many = work.filePath(QStringLiteral("many.csv"));
        {
            QFile file(many);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(skipping));
        }
        answerer.boxes.clear();
        window.OpenFile(VELMAR_SAMPLE_BIN);
        window.ImportCsvFile(many.toStdString());
        QCOMPARE(answerer.boxes.size(), std::size_t{1});
        const QStringList lines = answerer.boxes[0].text.split(QLatin1Char('\n'));
        const QRegularExpressionMatch counts =
            QRegularExpression(QStringLiteral("^Imported (\\d+) of (\\d+) rows\\.$"))
                .match(lines.value(0));
        QVERIFY2(counts.hasMatch(), qPrintable(lines.value(0)));
        const int skipped = counts.captured(2).toInt() - counts.captured(1).toInt();
        QVERIFY(skipped >= 100);
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Line "))).size(), 20);
        QCOMPARE(lines.value(21), QStringLiteral("\u2026and %1 more").arg(skipped - 20));
        QVERIFY(window.StatusText().startsWith(QStringLiteral("Imported")));
    }

    // A save that fails says so in a box, not only in the status bar.
    void saveFailuresAreShownInABox() {
        QTemporaryDir work;
        QFile blocker(work.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        window_ = std::make_unique<CVelmarDlg>();
        CVelmarDlg& window = *window_;
        window.ApplyLevel('1');
        window.OpenFile(VELMAR_SAMPLE_BIN);
        window.show();
        MessageBoxAnswerer answerer;
        const std::string binPath =
            work.filePath(QStringLiteral("not-a-folder/x.bin")).toStdString();
        const std::string csvPath =
            work.filePath(QStringLiteral("not-a-folder/x.csv")).toStdString();
        QVERIFY(!window.SaveTo(binPath));
        QVERIFY(!window.ExportCsvFile(csvPath));
        QCOMPARE(answerer.boxes.size(), std::size_t{2});
        for (const auto& box : answerer.boxes) {
            QCOMPARE(box.caption, QStringLiteral("Notify"));
            QVERIFY2(box.text.contains(QStringLiteral("not-a-folder")), qPrintable(box.text));
        }
        QCOMPARE(window.StatusText(), answerer.boxes.back().text);
    }

    // Short message boxes leave room for their title, and the status light says its state.
    void shortBoxesShowTheirTitleAndTheLightItsState() {
        window_ = std::make_unique<CVelmarDlg>();
        window_->show();
        int width = 0;
        int titleWidth = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            width = box->width();
            titleWidth = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
            box->accept();
        });
        ShowNotify(window_.get(), QStringLiteral("OK"));
        // Title-bar icon and buttons take about ten text heights; the title needs the rest.
        QVERIFY2(width >= titleWidth + QFontMetrics(window_->font()).height() * 10,
                 qPrintable(QStringLiteral("box %1 px, title %2 px").arg(width).arg(titleWidth)));

        CStatusLight* light = window_->Light();
        QCOMPARE(light->accessibleName(), QStringLiteral("Not connected"));
        light->SetConnected(true);
        QCOMPARE(light->accessibleName(), QStringLiteral("Connected"));
        light->SetConnected(false);
        QCOMPARE(light->accessibleName(), QStringLiteral("Not connected"));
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
            // Stopped after 40 blocks: the radio holds part of the new data.
            QCOMPARE(answerer.boxes.back().text,
                     QStringLiteral("Handshaking failed\nThe radio may now hold part of the new "
                                    "data; write it again."));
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
