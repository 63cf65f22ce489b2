#include "MessageBoxes.h"

#include <QGridLayout>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <string>
#include <vector>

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

// accessibleName empty: the box is named as Qt names it.
QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::Icon icon = QMessageBox::NoIcon,
                                const QString& accessibleName = QString()) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowIcon(ApplicationIcon());
    if (!accessibleName.isEmpty()) {
        box.setAccessibleName(accessibleName);
    }
    // The text is the program's own, or file contents and paths; none of it is markup.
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
    Ask(parent, caption, text, QMessageBox::Ok, icon, caption);
}

QIcon ApplicationIcon() {
    // icons/velmar.svg rendered at these sizes. Qt's own PNG reader needs no plugin, where the
    // SVG needs the icon engine plugin and a render of every size the window system asks for,
    // and the reader is named so that Qt does not load every image plugin to find it.
    static const std::vector<QImage> images = [] {
        std::vector<QImage> read;
        for (const int size : {16, 24, 32, 48, 64, 128}) {
            QImageReader reader(QStringLiteral(":/velmar/icons/velmar-%1.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            QImage image = reader.read();
            if (!image.isNull()) {
                read.push_back(std::move(image));
            }
        }
        return read;
    }();
    QIcon icon;
    for (const QImage& image : images) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStdString(const QString& text) {
    return text.toStdString();
}

} // namespace velmar
