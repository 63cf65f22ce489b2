/*
 * Tests channel printing in three parts: the header lines built from editor contents, how
 * PaintChannelPages lays the rows across pages, and the command-line program that prints an image
 * file to PDF. Contents come from the sample image through OpenImageFile. Printed output is read
 * back by running pdftotext on the PDF, so the checks work on extracted text rather than drawn
 * pixels. The CLI runs as a separate process with a two-minute limit; the tests check its exit
 * status, its standard output or error, and which files remain afterwards. PDFs go into dir_, a
 * temporary folder shared by all test functions.
 */
#include "ChannelPages.h"

#include "UiTestSupport.h"
#include "data/FileCommands.h"
#include "data/PrintHeader.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>

using namespace velmar;

namespace {

// velmar-cli print of the sample image into pdf; false when it did not finish.
bool RunCliPrint(QProcess& cli, const QString& pdf) {
    // The arguments are print, the image path, --pdf and the output path. cliPrintRefusesBadInput
    // starts the process itself so it can leave parts out.
    cli.start(
        QStringLiteral(VELMAR_CLI_PATH),
        {QStringLiteral("print"), QStringLiteral(VELMAR_SAMPLE_BIN), QStringLiteral("--pdf"), pdf});
    // Returns false when the 120 s wait runs out or the process does not run. The caller reads the
    // exit code itself.
    return cli.waitForFinished(120000);
}

EditorContents SampleContents() {
    EditorContents contents;
    RadioImage image{};
    // A true result from OpenImageFile stops the whole test run through qFatal, rather than
    // failing a single test.
    if (OpenImageFile(VELMAR_SAMPLE_BIN, image, contents)) {
        qFatal("sample image missing");
    }
    return contents;
}

// pdftotext of one page (or all when page is 0), layout kept.
QString PdfText(const QString& pdf, int page = 0) {
    // -layout keeps the columns apart by spacing, so a label and its value stay on one line of
    // text.
    QStringList args{QStringLiteral("-layout")};
    if (page > 0) {
        // -f and -l set the first and last page to the same value, so PdfText(pdf, 2) extracts
        // page 2 only.
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    }
    // The output '-' sends the text to standard output, which is read after the process ends.
    args << pdf << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), args);
    // If pdftotext times out or cannot start, the text read may be empty, and the caller's
    // contains checks then fail.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class ChannelPagesTest : public QObject {
    Q_OBJECT
  private:
    // One temporary folder for the whole test object; the folder and its PDFs are removed when the
    // object is destroyed.
    QTemporaryDir dir_;

  private slots:
    void headerLinesInPrintedOrder() {
        // Empty contents give each label with an empty value. The expected strings keep their
        // trailing blanks, so entry 3 is 'Radio ID:' followed by two spaces.
        const auto lines = PrintHeaderLines(EditorContents{});
        QCOMPARE(QString::fromStdString(lines[0]), QStringLiteral("Keypad Tone: "));
        QCOMPARE(QString::fromStdString(lines[3]), QStringLiteral("Radio ID:  "));
        QCOMPARE(QString::fromStdString(lines[9]), QStringLiteral("Emergency Call: "));
        QCOMPARE(QString::fromStdString(lines[12]), QStringLiteral("Roger Beep:  "));
        const EditorContents sample = SampleContents();
        // With the sample, the value follows the label's fixed text: the Radio ID entry is 'Radio
        // ID:  ' plus radioId, and Keypad Tone uses the text selected for that setting.
        const auto filled = PrintHeaderLines(sample);
        QCOMPARE(filled[3], "Radio ID:  " + sample.radioId);
        QCOMPARE(filled[0],
                 "Keypad Tone: " + std::string(*SelectedText(sample, Setting::KeypadTone)));
    }

    // A small page makes the rows run over; later pages carry the table only.
    void rowsRunOverPagesWithTheHeaderBlockOnTheFirstOnly() {
        const EditorContents sample = SampleContents();
        const QString pdf = dir_.filePath("small.pdf");
        int pages = 0;
        {
            QPdfWriter writer(pdf);
            // A6 landscape with 5 mm margins leaves little height, so the channel rows must spill
            // onto at least two pages.
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Landscape,
                                             QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
            // The writer lives in this block so that it is destroyed, which closes the PDF, before
            // pdftotext reads it back. PaintChannelPages returns the number of pages it drew.
            pages = PaintChannelPages(writer, PrintHeaderLines(sample), sample);
        }
        QVERIFY(pages >= 2);
        const QString first = PdfText(pdf, 1);
        const QString last = PdfText(pdf, pages);
        QVERIFY2(first.contains("Keypad Tone:"), qPrintable(first));
        QVERIFY(first.contains("CTCSS Code:"));
        QVERIFY(first.contains("RX Freq"));
        // The header block, such as the Keypad Tone line, is on page 1 only, while the column
        // headings such as RX Freq repeat on the last page.
        QVERIFY(!last.contains("Keypad Tone:"));
        QVERIFY(last.contains("RX Freq"));
        // The last page must hold channel 32: both its power cell text and 32 as a whole word, so
        // '132' or '320' do not count.
        QVERIFY(last.contains(QString::fromStdString(sample.Cell(32, Column::Power))));
        QVERIFY(QRegularExpression(QStringLiteral("\\b32\\b")).match(last).hasMatch());
    }

    void cliPrintsAnImageFileToPdf() {
        const EditorContents sample = SampleContents();
        const QString pdf = dir_.filePath("sample.pdf");
        QProcess cli;
        QVERIFY(RunCliPrint(cli, pdf));
        QCOMPARE(cli.exitCode(), 0);
        // The CLI reports on standard output that it printed exactly one page for the sample.
        QVERIFY(cli.readAllStandardOutput().startsWith("Printed 1 page to "));
        const QString text = PdfText(pdf);
        // section(' ', 0, -2) keeps every word but the last. For example 'Radio ID:  1234'
        // simplifies to 'Radio ID: 1234' and leaves 'Radio ID:'.
        for (const std::string& line : PrintHeaderLines(sample)) {
            // pdftotext may join neighbours; each label and its value appear in order.
            QVERIFY2(text.contains(QString::fromStdString(line).simplified().section(' ', 0, -2)),
                     line.c_str());
        }
        QVERIFY(text.contains(QStringLiteral("Channel")));
        // Channels 1, 16 and 32 sample the start, middle and end of the list. An empty RX
        // frequency is skipped, because empty text would match anything.
        for (std::size_t channel : {1, 16, 32}) {
            const QString rx = QString::fromStdString(sample.Cell(channel, Column::RxFreq));
            if (!rx.isEmpty()) {
                QVERIFY2(text.contains(rx), qPrintable(rx));
            }
        }
    }

    // A print killed while it wrote leaves its temporary file beside the PDF; the next print
    // of that PDF takes it away, and leaves a running writer's alone.
    void cliPrintClearsWhatAKilledPrintLeft() {
        // A folder of its own, so that the file count at the end is not disturbed by the PDFs in
        // dir_.
        QTemporaryDir dir;
        // The id of a process that has already ended, as a killed print would leave behind.
        const pid_t child = test::DeadProcessId();
        QVERIFY(child > 0);
        // Temporary files are named '<pdf>.tmp<pid>-0'. One pid here is dead and the other is this
        // test's own live process, so the CLI must tell an abandoned file from one a running
        // writer holds.
        const QString dead = dir.filePath(QStringLiteral("sample.pdf.tmp%1-0").arg(child));
        const QString alive = dir.filePath(QStringLiteral("sample.pdf.tmp%1-0").arg(::getpid()));
        // Both files hold a cut-short PDF header, so they look like half-written output.
        for (const QString& name : {dead, alive}) {
            QVERIFY(test::WriteTestFile(name, "%PDF-1.4 cut short"));
        }
        const QString pdf = dir.filePath("sample.pdf");
        QProcess cli;
        QVERIFY(RunCliPrint(cli, pdf));
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY(PdfText(pdf).contains(QStringLiteral("RX Freq")));
        // The dead process's file is gone; the file of the process that still runs is kept.
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(QFileInfo::exists(alive));
        // Only the PDF and the running writer's file are in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void cliPrintRefusesBadInput() {
        // Each case leaves out or breaks one required part: no --pdf, no image, an image that does
        // not exist, or an output folder that does not exist. Each must exit with status 2 and
        // write to standard error.
        const struct {
            QStringList args;
            int status;
        } cases[] = {
            {{"print", VELMAR_SAMPLE_BIN}, 2},
            {{"print", "--pdf", "x.pdf"}, 2},
            {{"print", dir_.filePath("missing.bin"), "--pdf", dir_.filePath("x.pdf")}, 2},
            {{"print", VELMAR_SAMPLE_BIN, "--pdf", dir_.filePath("no/such/folder/x.pdf")}, 2},
        };
        for (const auto& c : cases) {
            QProcess cli;
            cli.start(QStringLiteral(VELMAR_CLI_PATH), c.args);
            QVERIFY(cli.waitForFinished(120000));
            QCOMPARE(cli.exitCode(), c.status);
            QVERIFY(!cli.readAllStandardError().isEmpty());
        }
        // A refused print leaves no x.pdf in dir_.
        QVERIFY(!QFileInfo::exists(dir_.filePath("x.pdf")));
    }
};

QTEST_MAIN(ChannelPagesTest)
#include "ChannelPagesTest.moc"
