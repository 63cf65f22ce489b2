#include "PictureProbes.h"

#include "IconImages.h"
#include "LauncherMenu.h"
#include "support/MyIcons.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

namespace lumora {

namespace {

std::string BackgroundProblem(const std::string& path) {
    if (!LoadBackgroundPicture(path).isNull())
        return {};
    // Whether any reader of this Qt knows the content tells a format the menu does not show
    // from a damaged file.
    QImageReader byContent(QString::fromStdString(path));
    byContent.setDecideFormatFromContent(true);
    const QByteArray format = byContent.format();
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix();
    if (!format.isEmpty() && format != suffix.toLower().toLatin1() &&
        !(format == "jpeg" && suffix.toLower() == "jpg"))
        return "is a " + format.toUpper().toStdString() + " picture named ." +
               suffix.toStdString() +
               ": the menu reads a picture by its extension and shows "
               "nothing";
    if (byContent.canRead() && !byContent.read().isNull())
        return "is in a format the menu cannot show as a background";
    return "does not decode: the menu shows no background";
}

std::string IconProblem(const std::string& path, std::int64_t index) {
    QImage large;
    QImage small;
    if (ExtractIconImages(path, index, &large, &small, kLargeIconSize, kSmallIconSize))
        return {};
    return "does not decode into a picture the menu can show";
}

} // namespace

TPictureProbes WindowPictureProbes() {
    // A picture that does not decode is reported as a warning of ours; the readers' own
    // complaints would only repeat it in other words.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    return {BackgroundProblem, IconProblem};
}

} // namespace lumora
