/*
 * Builds the About dialog: the application icon spans two rows on the left, the selectable product
 * and version lines sit beside it, and an OK button below closes the dialog.
 */
#include "AboutDlg.h"

#include "MessageBoxes.h"
#include "app/Version.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace velmar {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    const QString product = QStringLiteral("Tervane T10 (For outside the USA and Canada)");
    setWindowTitle(QStringLiteral("About ") + product);
    setWindowIcon(ApplicationIcon());

    auto* icon = new QLabel;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    // The icon is drawn at 1.5 times the style's message-box icon size, so 32 pixels becomes 48.
    icon->setPixmap(ApplicationIcon().pixmap(iconSize * 3 / 2, iconSize * 3 / 2));
    icon->setAccessibleName(QStringLiteral("Application icon"));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* productLine = new QLabel(product);
    auto* versionLine = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(VersionText())));
    for (QLabel* line : {productLine, versionLine}) {
        // Mouse selection lets the product and version text be copied.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // Pressing OK, or Enter since OK is the default button, closes the dialog through accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDlg::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(productLine, 0, 1);
    layout->addWidget(versionLine, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    // The gap between the icon and the text is three average character widths of the dialog font.
    layout->setHorizontalSpacing(fontMetrics().averageCharWidth() * 3);
    setSizeGripEnabled(false);
}

} // namespace velmar
