#pragma once

#include <QImage>
#include <QLabel>
#include <cstdint>
#include <functional>
#include <string>

namespace lumora {

// The header's icon control: shows icon IconIndex of IconFileName at the system's large or
// small icon size. Changing the file, the index or SmallIcon reloads the icon; SetIcon changes
// file and index with one reload; between BeginLoad and EndLoad nothing reloads until the end
// (the control's size follows at once).
class TMyPickIconImage : public QLabel {
    Q_OBJECT

  public:
    // Receives the control and a selection (file and index); true accepts it. Nothing in the
    // launcher raises it.
    using TValidateSelection = std::function<bool(TMyPickIconImage& sender,
                                                  const std::string& fileName, std::int64_t index)>;

    explicit TMyPickIconImage(QWidget* parent = nullptr);

    const std::string& IconFileName() const { return iconFileName_; }
    void SetIconFileName(const std::string& fileName);
    std::int64_t IconIndex() const { return iconIndex_; }
    void SetIconIndex(std::int64_t index);
    bool SmallIcon() const { return smallIcon_; }
    void SetSmallIcon(bool small);
    void SetIcon(const std::string& fileName, std::int64_t index);

    // On by default: every reload sizes the control to the system icon size (large or small by
    // SmallIcon), as the header expects of a control that is not docked.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    void BeginLoad();
    void EndLoad();

    // The picture shown (null when the control shows no icon).
    const QImage& Picture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }

    bool ValidateSelection(const std::string& fileName, std::int64_t index);
    TValidateSelection OnValidateSelection;

    void ReloadIcon();

  private:
    std::string iconFileName_;
    std::int64_t iconIndex_ = 0;
    bool smallIcon_ = false;
    bool autoSize_ = true;
    int loading_ = 0;
    QImage picture_;
};

} // namespace lumora
