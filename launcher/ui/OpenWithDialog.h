#pragma once

#include "project/LauncherShell.h"

#include <QDialog>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QListWidget;

namespace lumora {

// "Open With": the programs that can open a file, recommended ones first, for the user to pick
// one. The dialog only chooses; the caller starts the program.
class TOpenWithDialog : public QDialog {
    Q_OBJECT

  public:
    TOpenWithDialog(const std::string& path, const std::vector<TShellProgram>& programs,
                    QWidget* parent = nullptr);

    // The index into programs of the selected one; nullopt when none is selected.
    std::optional<std::size_t> SelectedProgram() const;

    // Shows the dialog modally: the index of the program chosen, or nullopt when cancelled.
    static std::optional<std::size_t> Choose(QWidget* parent, const std::string& path,
                                             const std::vector<TShellProgram>& programs);

  private:
    void UpdateOkButton();

    QListWidget* list_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace lumora
