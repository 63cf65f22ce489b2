/*
 * Builds the launcher's main window from a TAutoRunProject: a header with icon, title and stripe,
 * a scrolling frame of numbered menu buttons beside their entry titles, and Browse CD and Exit
 * buttons tied to actions. The constructor creates controls at design size. All project-dependent
 * layout happens once, in FormShow, run by the first setVisible(true): it scales the design by the
 * font's text height and applies colours, fonts, icons and background. RecordAnchors notes each
 * control's distance from the right and bottom edges, and ApplyAnchors restores them after every
 * resize. Clicking a button or its label runs that entry's first item.
 */
#include "LauncherMenu.h"

#include "DlgUtils.h"
#include "FocusRingButton.h"
#include "FormLocalizer.h"
#include "HelpUtilsEx.h"
#include "IconImages.h"
#include "LauncherMenuButtons.h"
#include "LauncherStartup.h"
#include "MetafileImages.h"
#include "MyPanel.h"
#include "MyPickIconImage.h"
#include "SWUtils.h"
#include "project/AutoRunPaths.h"
#include "project/ShellExecution.h"
#include "project/WaitCursor.h"
#include "project/WizardProject.h"
#include "support/DisplayUtils.h"
#include "support/FocusRing.h"
#include "support/LauncherLogging.h"
#include "support/MenuLayout.h"
#include "support/TextUtils.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <filesystem>

namespace lumora {

namespace {

// Design layout at a text height of 13.
constexpr int kDesignClientWidth = 409;
constexpr int kDesignClientHeight = 361;
// Design sizes in pixels at the design text height; every one goes through Scale before use.
constexpr int kHeaderHeight = 53;
constexpr QPoint kIconPos{8, 9};
constexpr QPoint kTitlePos{49, 18};
constexpr int kStripeHeight = 3;
constexpr QRect kButtonPanel{32, 86, 359, 231};
constexpr QRect kBrowseCDButton{233, 325, 75, 25};
constexpr QRect kExitButton{317, 325, 75, 25};
// The window size used when the project gives 0 for its width or height, before scaling.
constexpr int kDefaultWidth = 421;
constexpr int kDefaultHeight = 398;
// The starting minimum client size; SetupHeader and SetupBottomButtons add the header's and the
// bottom button row's heights to it.
constexpr int kMinWidth = 124;
constexpr int kMinHeight = 98;
constexpr int kMenuButtonWidth = 29;
constexpr int kMenuButtonHeight = 25;
constexpr int kRowGap = 8;

QString WithoutMnemonics(const QString& caption) {
    return QString::fromStdString(lumora::WithoutMnemonics(caption.toStdString()));
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

// Narrows Qt's 0–255 channels to bytes for FocusRingColors; the alpha channel is dropped.
TRgb ToRgb(const QColor& color) {
    return {static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
            static_cast<std::uint8_t>(color.blue())};
}

// The focus ring of each button, in colours that stand out from the disc's window colour.
void SetFocusRingColors(const std::vector<QPushButton*>& buttons, const QColor& window,
                        const QColor& text) {
    // Only TFocusRingButton instances take the colours; any other QPushButton in the list is left
    // as it is.
    const TFocusRingColors colors = FocusRingColors(ToRgb(window), ToRgb(text));
    const QColor ring(colors.Ring.R, colors.Ring.G, colors.Ring.B);
    const QColor edge(colors.Edge.R, colors.Edge.G, colors.Edge.B);
    for (QPushButton* button : buttons) {
        if (auto* ringButton = qobject_cast<TFocusRingButton*>(button))
            ringButton->SetRingColors(ring, edge);
    }
}

// The decorative stripe under the header: a thin gradient band.
class TStripe : public QWidget {
  public:
    explicit TStripe(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The gradient spans the stripe's current width, so it stretches when ApplyAnchors widens
        // the stripe.
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0.0, QColor(0x1F, 0x4E, 0x9C));
        gradient.setColorAt(0.55, QColor(0x5F, 0xA8, 0xE8));
        gradient.setColorAt(1.0, QColor(0xF0, 0xA0, 0x30));
        painter.fillRect(rect(), gradient);
    }
};

// The header icon's default: the system icon library's disc drive.
constexpr const char* kDefaultIconFile = "shell32.dll";
constexpr int kDefaultIconIndex = 11;
// A background wider or higher than this is not decoded.
constexpr int kMaxBackgroundDimension = 16384;

// The caption on one line, as the button's size hint measures it.
int CaptionWidth(const QPushButton& button) {
    // TextShowMnemonic measures the caption as shown, without counting the mnemonic marker as a
    // character.
    return button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
}

// What the style puts around a push button's caption, as its size hint adds it.
int CaptionMargins(const QPushButton& button) {
    // The button margin plus a frame on each side, read from the button's own style with an option
    // initialised from the button.
    QStyleOptionButton option;
    option.initFrom(&button);
    const QStyle* style = button.style();
    return style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
}

} // namespace

// The format is fixed by the suffix, and ReadPictureFile is told not to look at the content, so
// only that one reader is loaded: "Back.JPG" reads as "jpeg". Metafiles go to their own reader,
// and any other suffix gives a null image.
QImage LoadBackgroundPicture(const std::string& path) {
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    QByteArray format;
    if (suffix == "bmp")
        format = "bmp";
    else if (suffix == "ico")
        format = "ico";
    else if (suffix == "gif")
        format = "gif";
    else if (suffix == "jpg" || suffix == "jpeg")
        format = "jpeg";
    else if (suffix == "png")
        format = "png";
    else if (IsMetafileSuffix(suffix))
        return ReadMetafilePicture(path, kMaxBackgroundDimension);
    else
        return {}; // unknown kinds cannot be read
    return ReadPictureFile(path, format, false, kMaxBackgroundDimension);
}

std::string BackgroundPicturePath(const TAutoRunProject& project) {
    const std::string& name = project.BackgroundPictureRelativeFileName();
    // An empty relative name means no background, signalled by an empty path.
    return name.empty() ? std::string() : ResolveDiscPath(project.BaseFolder(), name);
}

std::vector<TLabelMeasure> LabelMeasuresAhead(const TAutoRunProject& project) {
    // Non-empty only when SetupHeader will measure the title in the default header font: header
    // shown, custom header font, and a title of its own. The one measure names that same font and
    // text.
    if (!project.ShowWindowHeader() || !project.UseCustomHeaderFont() ||
        project.HeaderTitle().empty())
        return {};
    return {{DefaultHeaderFont(), project.HeaderTitle()}};
}

QIcon DefaultDiscIcon() {
    return ShellLibraryIcon(kDefaultIconIndex);
}

TLauncherMenuForm::TLauncherMenuForm(TAutoRunProject& project, const std::string& languageFolder,
                                     QWidget* parent)
    : TMyGenericForm(languageFolder, parent), project_(project) {
    // The object name is the section LocalizeForm would read this form's texts from.
    setObjectName("LauncherMenuAppForm");
    // The default opener hands the disc folder to ShellOpen; BrowseCDActionExecute calls whatever
    // folderOpener_ holds at that moment.
    folderOpener_ = [](const std::string& folder) { ShellOpen(folder); };
    // FormCreate: the border follows the project.
    Qt::WindowFlags flags = Qt::Window;
    // CustomizeWindowHint limits the decorations to the hints listed, so the bordered window gets
    // a title, system menu, minimise and close button, but no maximise button.
    if (!project_.ShowWindowBorder()) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    if (!project_.GetWindowTitle().empty())
        SetApplicationTitle(project_.GetWindowTitle());
    // A fixed caption until FormShow replaces it with the project's window title, when that is not
    // empty.
    setWindowTitle("Select your action...");
    setAccessibleName(windowTitle());
    QFont designFont("Tahoma");
    designFont.setPointSize(8);
    setFont(designFont);
    CreateControls();
    FormFont().SetFontList("Tahoma,MS Sans Serif");
    FormFont().SetGlobal(true);
    // Context help is off for this window, so no F1 handling is installed when it is loaded.
    ContextHelp().SetShowContextHelp(false);
    LoadComponents();
}

// Restores the icon saved by the first successful SetupIcons; without one, the application icon
// was never changed.
TLauncherMenuForm::~TLauncherMenuForm() {
    // FormDestroy: put back the application's icon.
    if (iconsSet_)
        QApplication::setWindowIcon(previousAppIcon_);
}

void TLauncherMenuForm::CreateControls() {
    header_ = new QWidget(this);
    header_->setObjectName("Panel1");
    header_->setAutoFillBackground(true);
    headerIcon_ = new TMyPickIconImage(header_);
    headerIcon_->setObjectName("ImageEx3");
    // The design's default icon is extracted only if the disc names none it can use (see
    // SetupIcons): the theme lookup behind it is among the dearest steps before the first paint.
    headerIcon_->BeginLoad();
    headerIcon_->SetIcon(kDefaultIconFile, kDefaultIconIndex);
    headerTitle_ = new QLabel("What do you want to do?", header_);
    headerTitle_->setObjectName("lbHeaderTitle");
    headerTitle_->setTextFormat(Qt::PlainText);
    stripe_ = new TStripe(header_);
    stripe_->setObjectName("Image1");

    buttonPanel_ = new TMyPanel(this);
    buttonPanel_->setObjectName("ButtonPanel");
    buttonPanel_->SetParentBackgroundNonXP(true);
    buttonsFrame_ = new TButtonsFrame(buttonPanel_);

    browseCDAction_ = new QAction("&Browse CD", this);
    browseCDAction_->setObjectName("BrowseCDAction");
    exitAction_ = new QAction("E&xit", this);
    exitAction_->setObjectName("ExitAction");
    connect(browseCDAction_, &QAction::triggered, this, [this] { BrowseCDActionExecute(); });
    connect(exitAction_, &QAction::triggered, this, [this] { ExitActionExecute(); });

    // Each bottom button mirrors its action. A click triggers the action, and any change to the
    // action copies its text, accessible name and tooltip. The tooltip is cleared when it equals
    // the caption without mnemonics, so the button is not hinted with its own caption. autoDefault
    // stays off, leaving Enter to keyPressEvent.
    auto makeActionButton = [this](QAction* action, const char* name) {
        auto* button = new TFocusRingButton(action->text(), this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setAccessibleName(WithoutMnemonics(action->text()));
        // Marks the button so the localizer translates Caption and Hint on the action alone; the
        // changed connection below then carries them to the button.
        LinkToAction(button, action);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] {
            button->setText(action->text());
            button->setAccessibleName(WithoutMnemonics(action->text()));
            button->setToolTip(action->toolTip() == WithoutMnemonics(action->text())
                                   ? QString()
                                   : action->toolTip());
        });
        return button;
    };
    browseCDButton_ = makeActionButton(browseCDAction_, "BrowseCDButton");
    exitButton_ = makeActionButton(exitAction_, "ExitButton");

    // Tab order: button panel, Browse CD, Exit, header.
    setTabOrder(buttonsFrame_, browseCDButton_);
    setTabOrder(browseCDButton_, exitButton_);
}

int TLauncherMenuForm::Scale(int n) const {
    return ScaleByTextHeight(n, textHeight_);
}

QString TLauncherMenuForm::WindowFontFamily() const {
    return font().family();
}

QColor TLauncherMenuForm::WindowColor() const {
    return palette().color(QPalette::Window);
}

void TLauncherMenuForm::setVisible(bool visible) {
    // Built before Qt shows the children: a child not yet placed would otherwise be measured
    // for a size of its own, only to be placed again by FormShow.
    if (visible)
        FormShow();
    TMyGenericForm::setVisible(visible);
}

void TLauncherMenuForm::ApplyDesignGeometry() {
    auto scaled = [this](const QRect& r) {
        return QRect(Scale(r.x()), Scale(r.y()), Scale(r.width()), Scale(r.height()));
    };
    // The scaled design client size is both the window's first size and the base from which
    // RecordAnchors measures right and bottom margins.
    designClient_ = QSize(Scale(kDesignClientWidth), Scale(kDesignClientHeight));
    resize(designClient_);
    header_->setGeometry(0, 0, designClient_.width(), Scale(kHeaderHeight));
    headerIcon_->move(Scale(kIconPos.x()), Scale(kIconPos.y()));
    headerTitle_->move(Scale(kTitlePos.x()), Scale(kTitlePos.y())); // sized in SetupHeader
    buttonPanel_->setGeometry(scaled(kButtonPanel));
    buttonsFrame_->setGeometry(buttonPanel_->rect());
    browseCDButton_->setGeometry(scaled(kBrowseCDButton));
    exitButton_->setGeometry(scaled(kExitButton));
}

void TLauncherMenuForm::FormShow() {
    // Runs once per window. shown_ is set before any step, so a nested setVisible call during the
    // steps returns at once.
    if (shown_)
        return;
    shown_ = true;
    // 1. The disc's folder becomes the current folder (relative log names follow it).
    if (!project_.BaseFolder().empty()) {
        std::error_code ec;
        // The error_code overload keeps a missing or unreadable folder from throwing; the error is
        // ignored.
        std::filesystem::current_path(project_.BaseFolder(), ec);
    }
    // 2. Caption.
    const std::string title = project_.GetWindowTitle();
    if (!title.empty())
        setWindowTitle(QString::fromStdString(title));
    setAccessibleName(windowTitle());
    // 3. Text height of "0" in the window font, against the design's 13.
    textHeight_ = std::max(1, QFontMetrics(font()).height());
    ApplyDesignGeometry();
    // 4. Minimum client size.
    minClient_ = QSize(Scale(kMinWidth), Scale(kMinHeight));
    // 5. Colours.
    QPalette p = palette();
    const QColor systemWindow = p.color(QPalette::Base);
    p.setColor(QPalette::Window, ToQColor(project_.WindowColor(), p, systemWindow));
    setPalette(p);
    setAutoFillBackground(true);
    entryTextColor_ = ToQColor(project_.TextColor(), p, p.color(QPalette::Text));
    // 6-10.
    SetupHeader();
    SetupIcons();
    // EndLoad comes only after SetupIcons has had its chance to replace the default icon set in
    // CreateControls.
    headerIcon_->EndLoad();
    SetupMenuButtons();
    SetupBottomButtons();
    // Focus ring colours are set on the menu buttons and both bottom buttons, hidden ones
    // included, against the project's window and entry text colours.
    std::vector<QPushButton*> buttons = menuButtons_;
    buttons.insert(buttons.end(), {browseCDButton_, exitButton_});
    SetFocusRingColors(buttons, WindowColor(), entryTextColor_);
    LoadBackgroundPicture();
    BrowseCDActionUpdate();
    // Anchors are recorded only after the header, menu and bottom-button steps have moved and
    // resized the panel and buttons, so ApplyAnchors keeps their final margins.
    RecordAnchors();
    // 11.
    SetFinalSize();
    // Keyboard set-up comes last, so the first entry takes focus once every button exists and the
    // window has its final size.
    SetupKeyboard();
}

void TLauncherMenuForm::SetupKeyboard() {
    // Tab goes through the entries in order, then Browse CD and Exit; the scroll area itself
    // is no stop of its own. The header icon is named after the window for screen readers.
    buttonsFrame_->setFocusPolicy(Qt::NoFocus);
    headerIcon_->setAccessibleName(windowTitle());
    // Chains the tab order through the menu buttons and then the bottom buttons. With no entries,
    // Browse CD starts the chain.
    QWidget* previous = nullptr;
    for (QPushButton* button : menuButtons_) {
        button->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    for (QPushButton* button : {browseCDButton_, exitButton_}) {
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    // Focus starts on the first entry when there is one.
    if (!menuButtons_.empty())
        menuButtons_.front()->setFocus(Qt::ActiveWindowFocusReason);
}

void TLauncherMenuForm::keyPressEvent(QKeyEvent* event) {
    // Enter activates the focused button, as Space does (buttons outside dialogs ignore it).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // isAncestorOf limits this to buttons inside this window. animateClick shows the press and
        // then emits clicked, so an entry runs as it would with the mouse.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && isAncestorOf(button)) {
            button->animateClick();
            return;
        }
    }
    TMyGenericForm::keyPressEvent(event);
}

bool TLauncherMenuForm::eventFilter(QObject* watched, QEvent* event) {
    // Labels are watched from SetupMenuButtons, and menuLabels_ and menuButtons_ share indices, so
    // a left-button release on the third label runs the third entry. The event is consumed so the
    // label does nothing else with it.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto it = std::find(menuLabels_.begin(), menuLabels_.end(), watched);
        if (it != menuLabels_.end()) {
            MenuButtonClick(menuButtons_[static_cast<std::size_t>(it - menuLabels_.begin())]);
            return true;
        }
    }
    return TMyGenericForm::eventFilter(watched, event);
}

void TLauncherMenuForm::SetupHeader() {
    // Without a header, the panel moves up by the header's height and grows by the same amount, so
    // the freed space goes to the entries. The minimum client height gets nothing added.
    if (!project_.ShowWindowHeader()) {
        const int h = header_->height();
        header_->hide();
        buttonPanel_->setGeometry(buttonPanel_->x(), buttonPanel_->y() - h, buttonPanel_->width(),
                                  buttonPanel_->height() + h);
        return;
    }
    if (!project_.HeaderTitle().empty())
        headerTitle_->setText(QString::fromStdString(project_.HeaderTitle()));
    QPalette hp = header_->palette();
    hp.setColor(QPalette::Window, ToQColor(project_.HeaderBackColor(), hp, Qt::white));
    header_->setPalette(hp);

    const QFont defaultFont = ToQFont(DefaultHeaderFont(), WindowFontFamily());
    if (!project_.UseCustomHeaderFont()) {
        headerTitle_->setFont(defaultFont);
        headerTitle_->adjustSize();
    } else {
        // The default font only gives the height the custom font's is set against: measured, as
        // the label would size itself in it.
        const int oldHeight = measurer_->LabelHeight(defaultFont, headerTitle_->text());
        headerTitle_->setFont(ToQFont(project_.CustomHeaderFont(), WindowFontFamily()));
        headerTitle_->adjustSize();
        // d is how much taller the title got in the custom font. A shorter title is centred
        // vertically on the header icon. A taller one grows the header by d, moving the panel down
        // and shrinking it by d: going from 16 to 22 pixels gives d = 6.
        const int d = headerTitle_->height() - oldHeight;
        if (d < 0) {
            headerTitle_->move(headerTitle_->x(),
                               headerIcon_->y() +
                                   (headerIcon_->height() - headerTitle_->height()) / 2);
        } else {
            header_->resize(header_->width(), header_->height() + d);
            buttonPanel_->setGeometry(buttonPanel_->x(), buttonPanel_->y() + d,
                                      buttonPanel_->width(), buttonPanel_->height() - d);
        }
    }
    // The icon is centred horizontally in the space left of the title, and vertically on the
    // title, in whichever font the title ended up.
    headerIcon_->move((headerTitle_->x() - headerIcon_->width()) / 2,
                      headerTitle_->y() + (headerTitle_->height() - headerIcon_->height()) / 2);
    QPalette tp = headerTitle_->palette();
    tp.setColor(QPalette::WindowText,
                ToQColor(project_.HeaderTextColor(), tp, tp.color(QPalette::Text)));
    headerTitle_->setPalette(tp);
    headerTitle_->setAccessibleName(headerTitle_->text());
    // Whatever the header's final height, it is added to the minimum client height.
    minClient_.rheight() += header_->height();
}

void TLauncherMenuForm::SetupIcons() {
    // Both sizes come from the style, so the window icon carries a large and a small image.
    const int large = SystemIconSize(false);
    const int small = SystemIconSize(true);
    QImage bigImage;
    QImage smallImage;
    bool obtained = false;
    // The disc's own icon is tried first and shown in the header only when extraction gave an
    // image. Otherwise the default library icon serves the window, and when both fail the window
    // keeps its icons.
    if (!project_.CDIconFile().empty()) {
        obtained = ExtractIconImages(project_.CDIconFile(), project_.CDIconIndex(), &bigImage,
                                     &smallImage, large, small);
        if (obtained)
            headerIcon_->SetIcon(project_.CDIconFile(), project_.CDIconIndex());
    }
    if (!obtained) {
        obtained = ExtractIconImages(kDefaultIconFile, kDefaultIconIndex, &bigImage, &smallImage,
                                     large, small);
    }
    if (!obtained)
        return;
    QIcon icon;
    if (!bigImage.isNull())
        icon.addPixmap(QPixmap::fromImage(bigImage));
    if (!smallImage.isNull())
        icon.addPixmap(QPixmap::fromImage(smallImage));
    setWindowIcon(icon);
    // The application icon is saved only on the first successful call, so the destructor restores
    // the icon from before the launcher changed it.
    if (!iconsSet_)
        previousAppIcon_ = QApplication::windowIcon();
    QApplication::setWindowIcon(icon); // the taskbar's icon
    iconsSet_ = true;
}

// Applies the default font. With a custom menu font, it switches to that font and resizes the
// button through ScaleByMeasure, using the width of 'A' and the font height in the new and old
// fonts, so the button's size follows the font. Returns the font the button ends up with.
QFont TLauncherMenuForm::ButtonFont(QWidget* button, const QFont& defaultFont) {
    button->setFont(defaultFont);
    if (!project_.UseCustomMenuButtonsFont())
        return defaultFont;
    const QFont custom = ToQFont(project_.CustomMenuButtonsFont(), WindowFontFamily());
    const QFontMetrics before(defaultFont);
    const QFontMetrics after(custom);
    button->setFont(custom);
    button->resize(ScaleByMeasure(button->width(), after.horizontalAdvance('A'),
                                  before.horizontalAdvance('A')),
                   ScaleByMeasure(button->height(), after.height(), before.height()));
    return custom;
}

void TLauncherMenuForm::SetupMenuButtons() {
    QWidget* content = buttonsFrame_->Content();
    // The frame stays hidden while buttons and labels are added, and is shown after
    // UpdateContentSize has taken the final content size.
    buttonsFrame_->hide();
    const QFont defaultButtonFont = ToQFont(DefaultMenuButtonsFont(), WindowFontFamily());
    const QFont labelFont =
        ToQFont(project_.UseCustomTextFont() ? project_.CustomTextFont() : DefaultTextFont(),
                WindowFontFamily());
    int y = 0;
    TAutoRunMenuEntries& entries = project_.MenuEntries();
    menuButtons_.reserve(entries.Count());
    menuLabels_.reserve(entries.Count());
    // Each row puts a button at the left and its label one row gap to its right. PlaceMenuRow
    // gives both tops from the running y and the two heights, plus the next row's y.
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        TAutoRunMenuEntry& entry = entries.Item(i);
        auto* button = new TFocusRingButton(content);
        auto* label = new QLabel(content);
        // The button is sized before ButtonFont, so a custom font scales it from the scaled design
        // size.
        button->setGeometry(0, 0, Scale(kMenuButtonWidth), Scale(kMenuButtonHeight));
        ButtonFont(button, defaultButtonFont);
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromStdString(entry.Title()));
        label->setFont(labelFont);
        label->adjustSize();
        label->move(button->x() + button->width() + Scale(kRowGap), 0);
        const TMenuRow row = PlaceMenuRow(y, button->height(), label->height(), Scale(kRowGap));
        button->move(button->x(), row.ButtonTop);
        label->move(label->x(), row.LabelTop);
        y = row.NextY;

        const QString caption = QString::fromStdString(MenuButtonCaption(i));
        button->setText(caption);
        // "&10" and above share the digit 1 with the first button, which keeps it.
        if (i >= 9)
            button->setShortcut(QKeySequence());
        button->setAutoDefault(false);
        // Screen readers read the entry's title; the number stays the mnemonic (Alt+number).
        const QString title = QString::fromStdString(entry.Title());
        // A title that is empty or only spaces would give no spoken name, so the caption without
        // mnemonics is used instead.
        button->setAccessibleName(title.trimmed().isEmpty() ? WithoutMnemonics(caption) : title);
        const QString hint = QString::fromStdString(entry.ShortDescription());
        button->setToolTip(hint);
        button->setAccessibleDescription(hint);
        label->setAccessibleName(label->text());
        label->setCursor(Qt::PointingHandCursor);
        // The window's eventFilter turns a left click on the label into this button's click.
        label->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, button] { MenuButtonClick(button); });
        SetTextColor(label, entryTextColor_);
        button->show();
        label->show();
        menuButtons_.push_back(button);
        menuLabels_.push_back(label);
        // The three vectors grow together, so one index finds an entry's button, label and entry.
        // The entry pointers point into project_.MenuEntries(), whose entries must stay in place
        // while the window is open.
        buttonEntries_.push_back(&entry);
    }
    buttonsFrame_->UpdateContentSize();
    buttonsFrame_->show();
}

void TLauncherMenuForm::SetupBottomButtons() {
    // The shown buttons are listed in Browse CD, Exit order. The Exit button's right edge and the
    // gap between the two are taken from their design positions before either is resized.
    std::vector<QPushButton*> list;
    if (project_.ShowBrowseCDButton())
        list.push_back(browseCDButton_);
    else
        browseCDButton_->hide();
    if (project_.ShowExitButton())
        list.push_back(exitButton_);
    else
        exitButton_->hide();
    const int right = exitButton_->x() + exitButton_->width();
    const int gap = exitButton_->x() - (browseCDButton_->x() + browseCDButton_->width());
    // With neither button shown, the panel grows down by a button's height, and the minimum size
    // gets no room for the row.
    if (list.empty()) {
        buttonPanel_->resize(buttonPanel_->width(),
                             buttonPanel_->height() + browseCDButton_->height());
        return;
    }
    const int firstHeight = list.front()->height();
    const QFont defaultButtonFont = ToQFont(DefaultMenuButtonsFont(), WindowFontFamily());
    for (QPushButton* button : list)
        ButtonFont(button, defaultButtonFont);
    // d is how much taller a custom font made the first button. It moves up by d, the panel
    // shrinks by d, and the other button is moved to its top, so the row grows upward into the
    // panel.
    const int d = list.front()->height() - firstHeight;
    if (d != 0) {
        list.front()->move(list.front()->x(), list.front()->y() - d);
        buttonPanel_->resize(buttonPanel_->width(), buttonPanel_->height() - d);
        for (QPushButton* button : list)
            button->move(button->x(), list.front()->y());
    }
    minClient_.rheight() += list.front()->height();
    std::vector<int> widths;
    for (QPushButton* button : list)
        widths.push_back(
            WidthForCaption(button->width(), CaptionWidth(*button), CaptionMargins(*button)));
    // WidthForCaption widens each button to fit its caption, and RightAlignedLefts lays them out
    // leftwards from Exit's right edge with the design gap. The minimum width keeps the leftmost
    // button in view with the panel's left margin: unscaled, 409 − 233 + 32 = 208 for the design
    // Browse CD position.
    const std::vector<int> lefts = RightAlignedLefts(right, gap, widths);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->setGeometry(lefts[i], list[i]->y(), widths[i], list[i]->height());
    minClient_.setWidth(
        std::max(minClient_.width(), designClient_.width() - lefts.front() + buttonPanel_->x()));
}

void TLauncherMenuForm::LoadBackgroundPicture() {
    // Picture and cache are cleared first, so a missing or unreadable file leaves the plain window
    // colour rather than an older picture.
    picture_ = QImage();
    cachedBackground_ = QPixmap();
    const std::string path = BackgroundPicturePath(project_);
    if (path.empty())
        return;
    const std::string& name = project_.BackgroundPictureRelativeFileName();
    // A loader set in pictureLoader_ replaces the file reader. The qualified name reaches the free
    // function of the same name rather than this method.
    picture_ = pictureLoader_ ? pictureLoader_(path) : lumora::LoadBackgroundPicture(path);
    if (picture_.isNull())
        LogLine("Could not load " + name);
}

// Called at design size, before SetFinalSize resizes the window, so each margin and offset is
// measured against designClient_.
void TLauncherMenuForm::RecordAnchors() {
    buttonsFrame_->setGeometry(buttonPanel_->rect());
    const QRect panel = buttonPanel_->geometry();
    // The panel keeps its right and bottom margins, and the buttons keep their offsets from the
    // right and bottom edges.
    panelRightMargin_ = designClient_.width() - (panel.x() + panel.width());
    panelBottomMargin_ = designClient_.height() - (panel.y() + panel.height());
    browseRightOffset_ = designClient_.width() - browseCDButton_->x();
    browseBottomOffset_ = designClient_.height() - browseCDButton_->y();
    exitRightOffset_ = designClient_.width() - exitButton_->x();
    exitBottomOffset_ = designClient_.height() - exitButton_->y();
}

// Does nothing before FormShow has recorded the anchors. A button recorded 92 pixels from the
// right of a 409-wide design keeps that distance in a 500-wide window, landing at x 408. The
// panel's width and height never go below 0.
void TLauncherMenuForm::ApplyAnchors() {
    if (!shown_)
        return;
    const int w = width();
    const int h = height();
    header_->resize(w, header_->height());
    // The stripe lies along the header's bottom edge across the full width, wherever SetupHeader
    // left the header's height.
    stripe_->setGeometry(0, header_->height() - Scale(kStripeHeight), w, Scale(kStripeHeight));
    const QRect panel = buttonPanel_->geometry();
    buttonPanel_->setGeometry(panel.x(), panel.y(), std::max(0, w - panelRightMargin_ - panel.x()),
                              std::max(0, h - panelBottomMargin_ - panel.y()));
    buttonsFrame_->setGeometry(buttonPanel_->rect());
    browseCDButton_->move(w - browseRightOffset_, h - browseBottomOffset_);
    exitButton_->move(w - exitRightOffset_, h - exitBottomOffset_);
}

void TLauncherMenuForm::SetFinalSize() {
    // A project size of 0 takes the design default. Either way the size is scaled, then raised to
    // the minimum client size.
    int w = Scale(project_.WindowWidth() == 0 ? kDefaultWidth : project_.WindowWidth());
    int h = Scale(project_.WindowHeight() == 0 ? kDefaultHeight : project_.WindowHeight());
    w = std::max(w, minClient_.width());
    h = std::max(h, minClient_.height());
    // Like any top-level window, it is never larger than the screen it opens on, frame and
    // title bar included, even when that is less than its minimum: the entries then scroll.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize frame = FrameAllowance();
    QSize minimum = minClient_;
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        // The room is the screen's available area less the frame and title bar, at least 1 pixel
        // each way. Both the size and the minimum are bounded by it.
        const QSize room(std::max(1, available.width() - frame.width()),
                         std::max(1, available.height() - frame.height()));
        w = std::min(w, room.width());
        h = std::min(h, room.height());
        minimum = minimum.boundedTo(room);
    }
    setMinimumSize(minimum);
    resize(w, h);
    // Fixed size when the project forbids resizing or shows no border.
    if (!project_.AllowWindowResize() || !project_.ShowWindowBorder())
        setFixedSize(w, h);
    ApplyAnchors();
    // Centred in the available area with the frame included. A window as large as the room or
    // larger is put at its top-left corner.
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        move(available.x() + std::max(0, (available.width() - w - frame.width()) / 2),
             available.y() + std::max(0, (available.height() - h - frame.height()) / 2));
    }
}

QSize TLauncherMenuForm::FrameAllowance() const {
    // Borderless windows need no allowance. In the fallback, a border metric of 3 rises to 4; with
    // a style title bar of 18 and a font height of 15, the title bar is max(18, 15 + 8) = 23,
    // giving 8 by 31.
    if (!project_.ShowWindowBorder())
        return {};
    // Once the window manager has framed the window its frame is known; before, the style's
    // title bar and a border stand in for it.
    const QSize known = frameGeometry().size() - geometry().size();
    if (known.width() > 0 || known.height() > 0)
        return known;
    const int border = std::max(4, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    const int titleBar = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                  measurer_->FontHeight(QApplication::font()) + 2 * border);
    return {2 * border, titleBar + 2 * border};
}

QRect TLauncherMenuForm::BackgroundArea() const {
    QRect area = rect();
    // With the header shown, the background starts below it. The min keeps the top at most one
    // past the bottom, so a window shorter than its header gives an empty area rather than an
    // inverted one.
    if (project_.ShowWindowHeader() && header_->isVisibleTo(this))
        area.setTop(std::min(area.bottom() + 1, header_->height()));
    return area;
}

void TLauncherMenuForm::resizeEvent(QResizeEvent* event) {
    TMyGenericForm::resizeEvent(event);
    // ApplyAnchors comes before update, so the repaint sees the new background area and rebuilds
    // the cache at its size.
    ApplyAnchors();
    update();
}

void TLauncherMenuForm::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return; // the window colour fills the background
    const QRect area = BackgroundArea();
    if (area.isEmpty())
        return;
    // The scaled background is rebuilt only when the area's size changes, not on every paint. The
    // window colour fills whatever the picture style leaves uncovered.
    if (cachedBackground_.size() != area.size()) {
        cachedBackground_ = QPixmap(area.size());
        cachedBackground_.fill(WindowColor());
        QPainter cache(&cachedBackground_);
        DrawGraphicInRect(cache, QRect(QPoint(0, 0), area.size()), picture_,
                          static_cast<int>(project_.BackgroundPictureStyle()));
    }
    QPainter painter(this);
    painter.drawPixmap(area.topLeft(), cachedBackground_);
}

void TLauncherMenuForm::MenuButtonClick(QPushButton* button) {
    // Buttons not in menuButtons_ are ignored; the index found picks the entry whose first item
    // runs.
    const auto it = std::find(menuButtons_.begin(), menuButtons_.end(), button);
    if (it == menuButtons_.end())
        return;
    const auto index = static_cast<std::size_t>(it - menuButtons_.begin());
    // An error must not unwind through Qt's event loop: it is logged and shown, as the class
    // library shows an error that reaches it, and the window stays usable.
    try {
        buttonEntries_[index]->Items().ExecuteFirst();
    } catch (const std::exception& error) {
        LogException(error);
        ShowError(error.what());
    }
}

void TLauncherMenuForm::ExitActionExecute() {
    close();
}

void TLauncherMenuForm::BrowseCDActionExecute() {
    // Without a base folder there is nothing to open; BrowseCDActionUpdate hides the action in
    // that case as well.
    if (project_.BaseFolder().empty())
        return;
    BeginWaitCursor();
    if (folderOpener_)
        folderOpener_(project_.BaseFolder());
    EndWaitCursor();
}

void TLauncherMenuForm::BrowseCDActionUpdate() {
    // The action is hidden without a base folder. The button follows the action only when the
    // project shows the button, so a button the project hides stays hidden.
    browseCDAction_->setVisible(!project_.BaseFolder().empty());
    if (project_.ShowBrowseCDButton())
        browseCDButton_->setVisible(browseCDAction_->isVisible());
}

} // namespace lumora
