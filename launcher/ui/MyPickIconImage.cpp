/*
 * Provides a label that shows one icon, taken by index from a file, and reloads only when the
 * file, the index or the size choice actually changes. BeginLoad and EndLoad nest through a
 * counter, so a batch of changes costs a single reload at the final EndLoad.
 */
#include "MyPickIconImage.h"

#include "IconImages.h"

#include <QPixmap>

namespace lumora {

TMyPickIconImage::TMyPickIconImage(QWidget* parent) : QLabel(parent) {
    setAccessibleName(QStringLiteral("Icon"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(kLargeIconSize, kLargeIconSize);
}

void TMyPickIconImage::SetIconFileName(const std::string& fileName) {
    if (fileName == iconFileName_)
        return;
    iconFileName_ = fileName;
    ReloadIcon();
}

void TMyPickIconImage::SetIconIndex(std::int64_t index) {
    if (index == iconIndex_)
        return;
    iconIndex_ = index;
    ReloadIcon();
}

void TMyPickIconImage::SetSmallIcon(bool small) {
    if (small == smallIcon_)
        return;
    smallIcon_ = small;
    ReloadIcon();
}

void TMyPickIconImage::SetIcon(const std::string& fileName, std::int64_t index) {
    if (fileName == iconFileName_ && index == iconIndex_)
        return;
    iconFileName_ = fileName;
    iconIndex_ = index;
    ReloadIcon();
}

void TMyPickIconImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
}

void TMyPickIconImage::BeginLoad() {
    ++loading_;
}

void TMyPickIconImage::EndLoad() {
    // Unbalanced EndLoad calls are ignored because the counter never goes below zero. Only the
    // step from 1 to 0 reloads.
    if (loading_ > 0 && --loading_ == 0)
        ReloadIcon();
}

bool TMyPickIconImage::ValidateSelection(const std::string& fileName, std::int64_t index) {
    // With no handler set, every selection is accepted.
    return !OnValidateSelection || OnValidateSelection(*this, fileName, index);
}

void TMyPickIconImage::ReloadIcon() {
    // The size does not depend on the picture, so it follows at once even while loading.
    const int size = SystemIconSize(smallIcon_);
    if (autoSize_)
        resize(size, size);
    if (loading_ > 0)
        return;
    QImage image;
    if (!iconFileName_.empty()) {
        // Only the wanted size is asked for; the output pointer for the other size is null.
        if (smallIcon_)
            ExtractIconImages(iconFileName_, iconIndex_, nullptr, &image, size, size);
        else
            ExtractIconImages(iconFileName_, iconIndex_, &image, nullptr, size, size);
    }
    picture_ = image;
    // A missing file name or a failed extraction leaves the image null. That clears the label
    // rather than keeping the old icon.
    if (picture_.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(picture_));
}

} // namespace lumora
