#pragma once

#include "MyGenericForm.h"
#include "TextMeasurer.h"
#include "project/AutoRunTypes.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPushButton;

namespace lumora {

class TAutoRunMenuEntry;
class TAutoRunProject;
class TButtonsFrame;
class TMyPanel;
class TMyPickIconImage;

// The launcher's menu window: header with icon and title, one numbered button per menu entry,
// Browse CD and Exit, all sized from the project and the window font.
class TLauncherMenuForm : public TMyGenericForm {
    Q_OBJECT

  public:
    // Opens a folder in the desktop's file manager (Browse CD).
    using FolderOpener = std::function<void(const std::string& folder)>;

    TLauncherMenuForm(TAutoRunProject& project, const std::string& languageFolder,
                      QWidget* parent = nullptr);
    ~TLauncherMenuForm() override;

    // Builds the window from the project; runs once, on the first show (before the children are
    // shown) or when called.
    void FormShow();
    int Scale(int n) const;
    int TextHeight() const { return textHeight_; }

    void SetFolderOpener(FolderOpener opener) { folderOpener_ = std::move(opener); }
    // Reads the background picture; LoadBackgroundPicture unless set (the program hands over the
    // picture its start-up read ahead).
    using PictureLoader = std::function<QImage(const std::string& path)>;
    void SetPictureLoader(PictureLoader loader) { pictureLoader_ = std::move(loader); }
    // Measures text for the layout; one that measures on the spot unless set (the program hands
    // over its start-up's, which has measured some of it ahead). Not owned; outlives the window.
    void SetTextMeasurer(TTextMeasurer* measurer) {
        measurer_ = measurer ? measurer : &ownMeasurer_;
    }

    QWidget* Header() const { return header_; }
    TMyPickIconImage* HeaderIcon() const { return headerIcon_; }
    QLabel* HeaderTitle() const { return headerTitle_; }
    QWidget* Stripe() const { return stripe_; }
    TMyPanel* ButtonPanel() const { return buttonPanel_; }
    TButtonsFrame* ButtonsFrame() const { return buttonsFrame_; }
    QPushButton* BrowseCDButton() const { return browseCDButton_; }
    QPushButton* ExitButton() const { return exitButton_; }
    QAction* BrowseCDAction() const { return browseCDAction_; }
    QAction* ExitAction() const { return exitAction_; }
    const std::vector<QPushButton*>& MenuButtons() const { return menuButtons_; }
    const std::vector<QLabel*>& MenuLabels() const { return menuLabels_; }
    bool HasPicture() const { return !picture_.isNull(); }
    QColor EntryTextColor() const { return entryTextColor_; }
    QColor WindowColor() const;
    // The client size below which the window does not shrink.
    QSize MinimumClientSize() const { return minClient_; }

    void MenuButtonClick(QPushButton* button);
    void ExitActionExecute();
    void BrowseCDActionExecute();
    void BrowseCDActionUpdate();

    void setVisible(bool visible) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A click on an entry's title runs the entry, as a click on its button does.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetupKeyboard();
    void CreateControls();
    void ApplyDesignGeometry();
    void SetupHeader();
    void SetupIcons();
    void SetupMenuButtons();
    void SetupBottomButtons();
    void LoadBackgroundPicture();
    void SetFinalSize();
    void RecordAnchors();
    void ApplyAnchors();
    QRect BackgroundArea() const;
    // What the window manager's frame and title bar add to the window's size.
    QSize FrameAllowance() const;
    QFont ButtonFont(QWidget* button, const QFont& defaultFont);
    QString WindowFontFamily() const;

    TAutoRunProject& project_;
    FolderOpener folderOpener_;
    PictureLoader pictureLoader_;
    TTextMeasurer ownMeasurer_;
    TTextMeasurer* measurer_ = &ownMeasurer_;
    bool shown_ = false;
    int textHeight_ = 13;

    QWidget* header_ = nullptr;
    TMyPickIconImage* headerIcon_ = nullptr;
    QLabel* headerTitle_ = nullptr;
    QWidget* stripe_ = nullptr;
    TMyPanel* buttonPanel_ = nullptr;
    TButtonsFrame* buttonsFrame_ = nullptr;
    QPushButton* browseCDButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QAction* browseCDAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    std::vector<QPushButton*> menuButtons_;
    std::vector<QLabel*> menuLabels_;
    std::vector<TAutoRunMenuEntry*> buttonEntries_;

    QSize designClient_;
    QSize minClient_;
    QColor entryTextColor_;
    QImage picture_;
    QPixmap cachedBackground_;
    QIcon previousAppIcon_;
    bool iconsSet_ = false;

    // Distances kept to the right and bottom edges while the window is resized.
    int panelRightMargin_ = 0;
    int panelBottomMargin_ = 0;
    int browseRightOffset_ = 0;
    int browseBottomOffset_ = 0;
    int exitRightOffset_ = 0;
    int exitBottomOffset_ = 0;
};

// The class the program instantiates.
class TLauncherMenuAppForm : public TLauncherMenuForm {
    Q_OBJECT

  public:
    using TLauncherMenuForm::TLauncherMenuForm;
};

// Where the project's background picture is; empty when it names none.
std::string BackgroundPicturePath(const TAutoRunProject& project);

// A text the window will measure in a font of the project, with the window's family standing in
// for a family that is not installed (see TTextMeasurer::LabelHeight).
struct TLabelMeasure {
    TAutoRunFont Font;
    std::string Text;
};
// What the window measures that the start-up can measure ahead, given the project: the header
// title in the default header font, when a custom header font replaces it.
std::vector<TLabelMeasure> LabelMeasuresAhead(const TAutoRunProject& project);

// Loads a background picture the way the window does: the format follows the extension (bmp,
// ico, emf, wmf, gif, jpg, jpeg, png). A null image when it fails.
QImage LoadBackgroundPicture(const std::string& path);

// The default header icon: the desktop's optical-drive icon.
QIcon DefaultDiscIcon();

} // namespace lumora
