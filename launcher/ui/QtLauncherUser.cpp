/*
 * Implements the launcher core's user interface on Qt. Messages go to the shared dialog helpers,
 * the program choice goes to TOpenWithDialog parented on the main form, and cursor and close
 * requests go to the application and the main window.
 */
#include "QtLauncherUser.h"

#include "DlgUtils.h"
#include "OpenWithDialog.h"

#include <QApplication>
#include <QWidget>

namespace lumora {

void TQtLauncherUser::ShowError(const std::string& text) {
    lumora::ShowError(text);
}

void TQtLauncherUser::ShowWarning(const std::string& text) {
    lumora::ShowWarning(text);
}

void TQtLauncherUser::ShowInformation(const std::string& text) {
    lumora::ShowInformation(text);
}

bool TQtLauncherUser::AskConfirmation(const std::string& text) {
    return lumora::AskConfirmation(text);
}

std::optional<std::size_t>
TQtLauncherUser::ChooseProgram(const std::string& path,
                               const std::vector<TShellProgram>& programs) {
    return TOpenWithDialog::Choose(MainForm(), path, programs);
}

void TQtLauncherUser::ShowBusyCursor() {
    // The cursor is changed only when a QApplication exists, so the call does nothing under a
    // plain core application or with no application at all.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TQtLauncherUser::RestoreCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

bool TQtLauncherUser::CloseMainWindow() {
    QWidget* main = MainForm();
    if (main == nullptr)
        return false;
    main->close();
    return true;
}

} // namespace lumora
