/*
 * Carries out the File menu's commands on the shared editor contents and radio image, leaving the
 * format rules to the core calls and doing the dialogs, status text and edit history here. The
 * commands that replace, write or print the contents first call grid_.EndEditing, so no cell edit
 * is left open in the table while the contents change under it. filePath_ is the Save target: Open
 * and Save as set it, New and Open backup clear it, and a refused open leaves it as it was. After
 * the editor is emptied or opened, StartHistory makes that state the unmodified start; a
 * successful write calls MarkSaved, and a taken CSV import records one step.
 */
#include "FileCommands.h"

#include "ChannelPages.h"
#include "EditCommands.h"
#include "MessageBoxes.h"
#include "app/Backups.h"
#include "data/AtomicFile.h"
#include "data/ChannelCsv.h"
#include "data/CsvImportReport.h"
#include "data/FileCommands.h"
#include "data/PrintHeader.h"
#include "grid/ChannelGrid.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace velmar {
namespace {

// Used by Open, Open backup, Save and Save as; kCsvFilter serves Import and Export CSV.
const QString kBinaryFilter = QStringLiteral("Binary Files (*.bin)");
const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");

} // namespace

CFileCommands::CFileCommands(QWidget& window, EditorContents& contents, RadioImage& image,
                             CChannelGrid& grid, CEditCommands& edit, Hooks hooks)
    : QObject(&window), window_(window), contents_(contents), image_(image), grid_(grid),
      edit_(edit), hooks_(std::move(hooks)) {}

// Message boxes from this class are parented to the main window.
void CFileCommands::ShowNotify(const std::string& text) {
    velmar::ShowNotify(&window_, ToQString(text));
}

// StartHistory comes last, once contents_ holds the empty editor and it has been shown, so that
// empty editor is the unmodified start.
void CFileCommands::New() {
    grid_.EndEditing();
    filePath_.clear();
    contents_ = EditorContents{};
    hooks_.status(QString());
    hooks_.showNew();
    edit_.StartHistory();
}

void CFileCommands::Open() {
    const QString path =
        QFileDialog::getOpenFileName(&window_, QStringLiteral("Open"), QString(), kBinaryFilter);
    // A cancelled dialog gives an empty path, and nothing changes.
    if (!path.isEmpty()) {
        OpenFile(path.toStdString());
    }
}

void CFileCommands::OpenFile(const std::string& path) {
    grid_.EndEditing();
    // A file that is refused leaves the editor and the file path as they were, so that Save
    // still goes to the file the editor came from.
    if (const auto error = OpenImageFile(path, image_, contents_)) {
        ReportFileError(*error);
        return;
    }
    filePath_ = path;
    hooks_.showDecoded();
    // The history starts only after the new contents are shown, so the opened file counts as
    // unmodified and the steps made before it are gone.
    edit_.StartHistory();
    hooks_.status(QStringLiteral("Opened %1").arg(QString::fromStdString(path)));
}

void CFileCommands::OpenBackup() {
    const QString path = QFileDialog::getOpenFileName(
        &window_, QStringLiteral("Open backup"), QString::fromStdString(BackupFolder().string()),
        kBinaryFilter);
    if (path.isEmpty()) {
        return;
    }
    OpenFile(path.toStdString());
    // Save must not write over the backup itself; it asks for a name instead.
    filePath_.clear();
}

void CFileCommands::ReportFileError(const std::string& error) {
    // Not a message box: file errors stay quiet, but the user can see nothing was done.
    hooks_.status(QString::fromStdString(error));
}

void CFileCommands::ReportSaveError(const std::string& error) {
    // Unlike a file that cannot be opened, work that was not saved must not go unnoticed.
    ReportFileError(error);
    ShowNotify(error);
}

// Returns true only when the file was written. An Invalid outcome shows just its message box, a
// WriteFailed one goes to the status bar as well, and neither marks the editor saved.
bool CFileCommands::SaveTo(const std::string& path) {
    grid_.EndEditing();
    const SaveOutcome outcome = SaveEditorToFile(contents_, path, image_);
    if (outcome.kind == SaveOutcome::Kind::Invalid) {
        ShowNotify(outcome.message);
        return false;
    }
    if (outcome.kind == SaveOutcome::Kind::WriteFailed) {
        ReportSaveError(outcome.message);
        return false;
    }
    // The only place this class marks the history saved, so Modified turns false after a
    // successful write alone.
    edit_.MarkSaved();
    hooks_.status(QStringLiteral("Saved %1").arg(QString::fromStdString(path)));
    return true;
}

bool CFileCommands::Save() {
    // Validation comes first, so a Save refused there asks for no name and leaves filePath_
    // untouched; cancelling the name dialog also returns false.
    if (!hooks_.validateAll()) {
        return false;
    }
    if (filePath_.empty()) {
        const QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Save"),
                                                          QString(), kBinaryFilter);
        if (path.isEmpty()) {
            return false;
        }
        // The name becomes the file path before the write, so it stays the Save target even when
        // the write fails.
        filePath_ = WithDefaultExtension(path.toStdString(), ".bin");
    }
    return SaveTo(filePath_);
}

// Unlike Save, this asks for a name even when filePath_ is set; the new name replaces filePath_
// before the write.
bool CFileCommands::SaveAs() {
    if (!hooks_.validateAll()) {
        return false;
    }
    const QString path =
        QFileDialog::getSaveFileName(&window_, QStringLiteral("Save as"), QString(), kBinaryFilter);
    if (path.isEmpty()) {
        return false;
    }
    filePath_ = WithDefaultExtension(path.toStdString(), ".bin");
    return SaveTo(filePath_);
}

void CFileCommands::Print() {
    grid_.EndEditing();
    // HighResolution has the pages drawn at the printer's own resolution rather than the screen's.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, &window_);
    // All pages only; printing to a PDF file stays available for users without a printer.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Print to file with a name chosen goes through PrintToPdfFile; every other case paints
    // straight on the printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        PrintToPdfFile(printer);
        return;
    }
    // A result of zero is reported as the printer not opening; nothing else is shown after
    // printing.
    if (PaintChannelPages(printer, PrintHeaderLines(contents_), contents_) == 0) {
        hooks_.status(QStringLiteral("The printer could not be opened."));
    }
}

void CFileCommands::PrintToPdfFile(const QPrinter& printer) {
    // Drawn in memory and put in place whole, as a saved file is: a crash or a full disk leaves
    // the old PDF or the new one.
    const ChannelPagesPdf pdf =
        DrawChannelPagesPdf(printer.pageLayout(), printer.resolution(), printer.creator(),
                            PrintHeaderLines(contents_), contents_);
    // With no pages drawn nothing is written, so a PDF already at that name is left as it was.
    if (pdf.pages == 0) {
        hooks_.status(QStringLiteral("The printer could not be opened."));
        return;
    }
    const std::string path = printer.outputFileName().toStdString();
    // WriteFileAtomically returns a message only on failure; ReportSaveError puts it both in the
    // status bar and in a message box.
    if (const auto failure = WriteFileAtomically(path, pdf.bytes)) {
        ReportSaveError(*failure);
        return;
    }
    hooks_.status(QStringLiteral("Printed to %1").arg(printer.outputFileName()));
}

void CFileCommands::ImportCsv() {
    const QString path =
        QFileDialog::getOpenFileName(&window_, QStringLiteral("Import CSV"), QString(), kCsvFilter);
    if (!path.isEmpty()) {
        ImportCsvFile(path.toStdString());
    }
}

void CFileCommands::ImportCsvFile(const std::string& path) {
    grid_.EndEditing();
    std::string text;
    // A file that cannot be read shows its error in a message box and leaves the editor unchanged.
    if (const auto error = ReadCsvFile(path, text)) {
        ShowNotify(*error);
        return;
    }
    const CsvImport csvImport = ImportChannelsCsv(text, contents_, false);
    // The editor is assigned from csvImport.contents only when the verdict takes the import.
    const CsvImportVerdict verdict = JudgeCsvImport(csvImport);
    // A file that gave no channel leaves the editor as it was.
    if (verdict.taken) {
        contents_ = csvImport.contents;
        hooks_.showDecoded();
        // The whole import becomes one step, recorded after the new contents are shown.
        edit_.RecordChange("Import CSV");
        hooks_.status(QStringLiteral("Imported %1").arg(QString::fromStdString(path)));
    }
    // The report does not depend on taken: a refused file can still explain why, and a taken one
    // can list what was left out.
    if (verdict.showReport) {
        QStringList lines;
        for (const std::string& line : verdict.lines) {
            lines << ToQString(line);
        }
        ShowOutcome(&window_, QMessageBox::Information, QStringLiteral("Import CSV"),
                    lines.join(QLatin1Char('\n')));
    }
}

void CFileCommands::ExportCsv() {
    // Export validates first, like Save; failed validation or a cancelled dialog writes nothing.
    if (!hooks_.validateAll()) {
        return;
    }
    const QString path =
        QFileDialog::getSaveFileName(&window_, QStringLiteral("Export CSV"), QString(), kCsvFilter);
    if (path.isEmpty()) {
        return;
    }
    ExportCsvFile(WithDefaultExtension(path.toStdString(), ".csv"));
}

bool CFileCommands::ExportCsvFile(const std::string& path) {
    grid_.EndEditing();
    std::string csv;
    // When the contents cannot be exported, the message is shown in a box and no file is touched.
    if (const auto invalid = ExportChannelsCsv(contents_, csv)) {
        ShowNotify(*invalid);
        return false;
    }
    // Written whole, like a saved file, so a failure leaves any earlier CSV at that path in place.
    if (const auto error = WriteFileAtomically(path, csv)) {
        ReportSaveError(*error);
        return false;
    }
    hooks_.status(QStringLiteral("Exported %1").arg(QString::fromStdString(path)));
    return true;
}

} // namespace velmar
