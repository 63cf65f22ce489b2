/*
 * A Qt Test suite for the About dialog, the shared message-box helpers and the application icon.
 * Most cases let a BoxAnswerer answer the modal boxes and then check the caption, text and buttons
 * it recorded for each box. The escape and outcome cases instead let the real modal box run, and a
 * timer inside its event loop inspects or closes the box. The icon cases compare each pre-rendered
 * size against the SVG rendered afresh. QTEST_MAIN runs the private slots in order, each as one
 * test.
 */
#include "AboutDlg.h"
#include "DialogTestTools.h"
#include "MessageBoxes.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

using namespace velmar;
using namespace velmar::testing;

// The About box and the message box helpers every window uses.
class AboutAndMessagesTest : public QObject {
    Q_OBJECT
  private slots:
    // Labels are sorted by whether they carry a pixmap, so the icon and the text labels are
    // checked apart. The version is matched by prefix, so any suffix after "Version 3.0.0" passes.
    void aboutBox() {
        CAboutDlg dlg;
        QCOMPARE(dlg.windowTitle(),
                 QStringLiteral("About Tervane T10 (For outside the USA and Canada)"));
        QStringList texts;
        bool icon = false;
        for (QLabel* label : dlg.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) {
                icon = true;
            } else {
                texts << label->text();
            }
        }
        QVERIFY(icon);
        QVERIFY(texts.contains(QStringLiteral("Tervane T10 (For outside the USA and Canada)")));
        const auto version = std::find_if(texts.begin(), texts.end(), [](const QString& text) {
            return text.startsWith(QStringLiteral("Version 3.0.0"));
        });
        QVERIFY(version != texts.end());
        dlg.show();
        auto* ok = qobject_cast<QPushButton*>(FindButton(&dlg, QStringLiteral("OK")));
        QVERIFY(ok != nullptr);
        // The OK button must be the default, so that Enter accepts the dialog.
        QVERIFY(ok->isDefault());
        ok->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
    }

    void notifyAndApplicationTitleBoxes() {
        // The answerer records each box it closes, in order. Notify boxes and application messages
        // must differ only in caption: "Notify" against "Velmar".
        BoxAnswerer answerer;
        ShowNotify(nullptr, QStringLiteral("Read failed"));
        ShowAppMessage(nullptr, QStringLiteral("The serial port is disconnected."));
        QCOMPARE(answerer.Seen().size(), 2);
        QCOMPARE(answerer.Seen()[0].caption, QStringLiteral("Notify"));
        QCOMPARE(answerer.Seen()[0].text, QStringLiteral("Read failed"));
        QCOMPARE(answerer.Seen()[0].buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(answerer.Seen()[1].caption, QStringLiteral("Velmar"));
        QCOMPARE(answerer.Seen()[1].text, QStringLiteral("The serial port is disconnected."));
        QCOMPARE(answerer.Seen()[1].buttons, QStringList{QStringLiteral("OK")});
    }

    void textIsNeverMarkup() {
        BoxAnswerer answerer;
        ShowNotify(nullptr, QStringLiteral("<b>x</b>"));
        // Guards against an empty list, so that a missing box fails the QVERIFY instead of calling
        // front() on nothing.
        auto* seen = answerer.Seen().isEmpty() ? nullptr : &answerer.Seen().front();
        QVERIFY(seen != nullptr);
        QCOMPARE(seen->text, QStringLiteral("<b>x</b>"));
    }

    void confirmation() {
        // The answer starts as Ok and then switches to Cancel. ConfirmNotify must return true only
        // for Ok, and offer both buttons.
        BoxAnswerer answerer(QMessageBox::Ok);
        QVERIFY(ConfirmNotify(nullptr, QStringLiteral("Sure?")));
        answerer.SetAnswer(QMessageBox::Cancel);
        QVERIFY(!ConfirmNotify(nullptr, QStringLiteral("Sure?")));
        QCOMPARE(answerer.Seen().size(), 2);
        QCOMPARE(answerer.Seen()[0].caption, QStringLiteral("Notify"));
        QCOMPARE(answerer.Seen()[0].buttons,
                 (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    }

    // No answerer is used here. Every 10 ms the timer presses Escape on whatever message box is
    // the active modal widget. Escape must count as Cancel. The pressed flag shows that the box
    // was closed by the key and not some other way.
    void escapeAnswersCancel() {
        bool pressed = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                QTest::keyClick(box, Qt::Key_Escape);
                pressed = true;
            }
        });
        timer.start(10);
        QVERIFY(!ConfirmNotify(nullptr, QStringLiteral("Sure?")));
        QVERIFY(pressed);
    }

    // A command's outcome: captioned and named after the command, plain text, and as wide as
    // its title needs even when the text is short.
    void outcomeBoxes() {
        const struct {
            QMessageBox::Icon icon;
            QString caption;
        } cases[] = {
            {QMessageBox::Information, QStringLiteral("Import CSV")},
            {QMessageBox::Warning, QStringLiteral("Write and verify")},
        };
        for (const auto& c : cases) {
            QString name;
            Qt::TextFormat format = Qt::AutoText;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            int width = 0;
            int wanted = 0;
            // A zero timer fires inside the modal loop that ShowOutcome starts. It reads the box's
            // properties and then accepts the box, so the call returns. A QVERIFY here leaves only
            // the lambda.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                name = box->accessibleName();
                format = box->textFormat();
                icon = box->icon();
                width = box->width();
                const QFontMetrics metrics(box->font());
                // The wanted width is the title's advance plus ten line heights. For example, a
                // 120 px title with 15 px lines needs at least 270 px.
                wanted = metrics.horizontalAdvance(box->windowTitle()) + metrics.height() * 10;
                box->accept();
            });
            ShowOutcome(nullptr, c.icon, c.caption, QStringLiteral("<b>x</b>"));
            QCOMPARE(name, c.caption);
            QCOMPARE(format, Qt::PlainText);
            QCOMPARE(icon, c.icon);
            QVERIFY2(width >= wanted, qPrintable(QStringLiteral("%1: box %2 px, wanted %3 px")
                                                     .arg(c.caption)
                                                     .arg(width)
                                                     .arg(wanted)));
        }
    }

    // A non-null 48 px pixmap is enough to show that the icon resource loads.
    void applicationIcon() { QVERIFY(!ApplicationIcon().pixmap(48).isNull()); }
    // The pre-rendered sizes are the SVG's own pictures (they go stale when only the SVG is
    // edited), and every one is there for the window system to choose from.
    void applicationIconIsTheSvg() {
        const QIcon icon = ApplicationIcon();
        QSvgRenderer svg(
            QDir::cleanPath(QStringLiteral(VELMAR_TEST_DATA_DIR "/../../../ui/icons/velmar.svg")));
        QVERIFY(svg.isValid());
        const QList<QSize> sizes = icon.availableSizes();
        // Exactly six sizes must exist, one for each entry in the list below.
        QCOMPARE(sizes.size(), 6);
        for (const int size : {16, 24, 32, 48, 64, 128}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            // A transparent premultiplied canvas, in the same format the shown pixmap is converted
            // to, so the channels compare directly.
            QImage expected(size, size, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            svg.render(&painter);
            painter.end();
            const QImage shown = icon.pixmap(size, size)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown.size(), expected.size());
            int worst = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const QRgb a = shown.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    // Keeps the largest difference in any channel over all pixels. A difference of
                    // at most 8 out of 255 absorbs rendering noise, while a stale picture still
                    // fails.
                    worst = std::max(
                        {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            }
            QVERIFY2(
                worst <= 8,
                qPrintable(QStringLiteral("%1 px: a channel differs by %2").arg(size).arg(worst)));
        }
    }
};

// The .moc include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AboutAndMessagesTest)
#include "AboutAndMessagesTest.moc"
