#include "MessageBoxes.h"

#include <QMessageBox>
#include <string>

namespace velmar {

namespace {

QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, buttons, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowIcon(ApplicationIcon());
    // The text is the program's own; never let a user name or path be read as markup.
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void ShowNotify(QWidget* parent, const QString& text) {
    Ask(parent, QStringLiteral("Notify"), text, QMessageBox::Ok);
}

void ShowAppMessage(QWidget* parent, const QString& text) {
    Ask(parent, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok);
}

bool ConfirmNotify(QWidget* parent, const QString& text) {
    return Ask(parent, QStringLiteral("Notify"), text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

QIcon ApplicationIcon() {
    return QIcon(QStringLiteral(":/velmar/icons/velmar.svg"));
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStdString(const QString& text) {
    return text.toStdString();
}

} // namespace velmar
