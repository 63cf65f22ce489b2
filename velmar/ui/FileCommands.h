#pragma once

#include "data/EditorContents.h"
#include "data/RadioImage.h"

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace velmar {

class CChannelGrid;
class CEditCommands;

// The File menu's commands: New, Open, Open backup, Save, Save as, Import and Export CSV and
// Print, and the path of the file the editor came from. The rules are the core's
// (OpenImageFile, SaveEditorToFile, ImportChannelsCsv, JudgeCsvImport); this class asks for
// the names, shows the outcome and keeps the edit history in step.
class CFileCommands : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<bool()> validateAll; // ValidateAll over the editor; shows its own message
        std::function<void()> showNew;     // the editor was emptied: show it
        std::function<void()> showDecoded; // the editor came from a file: show it
        std::function<void(const QString&)> status;
    };

    CFileCommands(QWidget& window, EditorContents& contents, RadioImage& image, CChannelGrid& grid,
                  CEditCommands& edit, Hooks hooks);

    void New();
    void Open();
    void OpenFile(const std::string& path);
    void OpenBackup();
    bool Save();
    bool SaveAs();
    bool SaveTo(const std::string& path);
    void Print();
    void ImportCsv();
    // Channels from a CSV file into the editor, its settings kept; one message tells what
    // was not taken.
    void ImportCsvFile(const std::string& path);
    void ExportCsv();
    bool ExportCsvFile(const std::string& path);

    const std::string& FilePath() const { return filePath_; }

  private:
    // The print dialog's "print to file": the PDF written whole, as a saved file is.
    void PrintToPdfFile(const QPrinter& printer);
    void ReportFileError(const std::string& error);
    // A file that could not be written: in the status bar and in a message box.
    void ReportSaveError(const std::string& error);
    void ShowNotify(const std::string& text);

    QWidget& window_;
    EditorContents& contents_;
    RadioImage& image_;
    CChannelGrid& grid_;
    CEditCommands& edit_;
    Hooks hooks_;
    std::string filePath_;
};

} // namespace velmar
