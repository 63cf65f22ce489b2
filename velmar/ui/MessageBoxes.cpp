#include "MessageBoxes.h"

#include <QGridLayout>
#include <QMessageBox>
#include <string>

namespace velmar {

namespace {

// A short text makes a box so narrow that window managers cut its title to "..": a spacer
// under the text keeps room for the title beside the title bar's icon and buttons.
void WidenForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    const QFontMetrics metrics(box.font());
    const int width = metrics.horizontalAdvance(box.windowTitle()) + metrics.height() * 10;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, buttons, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowIcon(ApplicationIcon());
    // The text is the program's own; never let a user name or path be read as markup.
    box.setTextFormat(Qt::PlainText);
    WidenForTitle(box);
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

void ShowOutcome(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                 const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setAccessibleName(caption);
    // File contents and paths appear in these texts; none of it is markup.
    box.setTextFormat(Qt::PlainText);
    WidenForTitle(box);
    box.exec();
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
