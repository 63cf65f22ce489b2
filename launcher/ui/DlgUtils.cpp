/*
 * Builds and shows the launcher's message boxes on top of QMessageBox. ShowMessageBox first asks
 * the "Confirmations" section of the settings store whether the question is still on. It then
 * builds a TMyMessageForm through CreateMessageBox, and Run centres it with CenterOnMonitor and
 * runs it modally. The result comes from result_, set by a button through Finish or by closeEvent.
 * A ticked don't-ask box writes the key, so later calls with that key return the default result
 * without showing anything.
 */
#include "DlgUtils.h"

#include "support/ConfigUtils.h"
#include "support/NewLangUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <memory>

namespace lumora {

namespace {

// Shared by IsConfirmationEnabled and DisableConfirmation, so both read and write the same
// section.
constexpr const char* kConfirmationsSection = "Confirmations";

// A function-local static; QPointer turns null when the form is destroyed, so MainForm returns
// null rather than a dangling pointer.
QPointer<QWidget>& MainFormPointer() {
    static QPointer<QWidget> form;
    return form;
}

QString Translated(std::string_view declaration) {
    return QString::fromStdString(TranslateConstant(declaration));
}

// Custom, and any value the switch does not list, gives no icon.
QMessageBox::Icon IconOf(TMsgDlgKind kind) {
    switch (kind) {
    case TMsgDlgKind::Warning:
        return QMessageBox::Warning;
    case TMsgDlgKind::Error:
        return QMessageBox::Critical;
    case TMsgDlgKind::Information:
        return QMessageBox::Information;
    case TMsgDlgKind::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgKind::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

// A box opened while a visible stay-on-top window is active takes the same flag through the
// constructor.
bool ActiveWindowIsOnTop() {
    const QWidget* active = QApplication::activeWindow();
    return active != nullptr && active->isVisible() &&
           active->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

TMyMessageForm::TMyMessageForm(TMsgDlgKind kind, std::uint32_t buttons, const std::string& key,
                               std::uint32_t flags, QWidget* parent)
    : QMessageBox(parent), kind_(kind), key_(key) {
    setObjectName("MessageForm");
    // The box stays on top when the caller asks for it or when the active window is already on
    // top.
    stayOnTop_ = (flags & kMsgKeepOnTop) != 0 || ActiveWindowIsOnTop();
    ownedByActive_ = (flags & kMsgOwnedByActive) != 0;
    forceForeground_ = (flags & kMsgForceForeground) != 0;
    setIcon(IconOf(kind));
    setWindowTitle(Translated(MsgKindTitleConstant(kind)));

    // Every button takes the same role so the row keeps the family's order, left to right.
    for (int bit = 0; bit < kMsgDlgButtonCount; ++bit) {
        // Bit i stands for button 1 << i, and buttons_ is indexed by the same bit.
        const auto button = static_cast<TMsgDlgButton>(1u << bit);
        if ((buttons & button) == 0)
            continue;
        QPushButton* pushButton =
            addButton(Translated(MsgButtonCaptionConstant(button)), QMessageBox::ActionRole);
        QString accessible = pushButton->text();
        // The regex drops each mnemonic ampersand but keeps the second of a doubled pair: "&Yes"
        // gives "Yes", and "&&Save" gives "&Save".
        accessible.remove(QRegularExpression("&(?!&)"));
        pushButton->setAccessibleName(accessible);
        buttons_[bit] = pushButton;
        // Help stays in buttons_, so Button(mbHelp) still finds it, but it is never connected to
        // Finish.
        if (button == mbHelp) {
            // Help shows help and leaves the box open; the launcher has no help to show, so the
            // button's clicks reach nobody.
            pushButton->blockSignals(true);
            continue;
        }
        // A click stores the button's mapped result through Finish, which also ends exec.
        const int result = MsgButtonResult(button);
        connect(pushButton, &QPushButton::clicked, this, [this, result] { Finish(result); });
    }
    // The family's boxes centre their row of buttons.
    if (auto* box = findChild<QDialogButtonBox*>())
        box->setCenterButtons(true);
    // Button returns null when the chosen button is not shown, and then no default or escape
    // button is set.
    if (QPushButton* def = Button(DefaultMsgButton(buttons)))
        setDefaultButton(def);
    if (QPushButton* esc = Button(CancelMsgButton(buttons)))
        setEscapeButton(esc);

    // The check box appears only with a key, since a tick is stored under that key.
    if (!key_.empty()) {
        dontAsk_ = new QCheckBox(Translated(kind == TMsgDlgKind::Confirmation
                                                ? "MessageBox.DontAskQuestion=&Don't ask this "
                                                  "question again"
                                                : "MessageBox.DontShowMessage=&Don't show this "
                                                  "message again"));
        QString accessible = dontAsk_->text();
        accessible.remove(QRegularExpression("&(?!&)"));
        dontAsk_->setAccessibleName(accessible);
        setCheckBox(dontAsk_);
    }
    // The owner is the active window, else the main form. Passing windowFlags() keeps the box a
    // separate window, because setParent without flags resets them.
    if (ownedByActive_) {
        QWidget* owner = QApplication::activeWindow();
        if (owner == nullptr)
            owner = MainForm();
        if (owner != nullptr && owner != parentWidget())
            setParent(owner, windowFlags());
    }
    if (stayOnTop_)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setAccessibleName(windowTitle());
}

// Only a value with exactly one bit set matches; zero or several bits give null.
QPushButton* TMyMessageForm::Button(TMsgDlgButton button) const {
    for (int bit = 0; bit < kMsgDlgButtonCount; ++bit) {
        if (button == static_cast<TMsgDlgButton>(1u << bit))
            return buttons_[bit];
    }
    return nullptr;
}

// A ticked box disables the key whichever button was pressed.
void TMyMessageForm::Finish(int result) {
    result_ = result;
    if (dontAsk_ != nullptr && dontAsk_->isChecked())
        DisableConfirmation(key_);
    done(result);
}

// Resetting to mrCancel keeps an earlier run's result from leaking out. adjustSize comes first so
// the box is centred at its laid-out size.
int TMyMessageForm::Run() {
    result_ = mrCancel;
    adjustSize();
    CenterOnMonitor(this);
    exec();
    return result_;
}

// The beep sounds on every show, while forcing to the foreground happens only on the first one.
void TMyMessageForm::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (MsgKindBeep(kind_) != 0)
        QApplication::beep();
    if (forceForeground_ && !shownOnce_)
        ForceForegroundWindow(this, true);
    shownOnce_ = true;
}

// Stores the key the same way Finish does, but the result is always mrCancel.
void TMyMessageForm::closeEvent(QCloseEvent* event) {
    // Closed by the title bar: no button was pressed.
    event->accept();
    result_ = mrCancel;
    if (dontAsk_ != nullptr && dontAsk_->isChecked())
        DisableConfirmation(key_);
    done(mrCancel);
}

void SetMainForm(QWidget* form) {
    MainFormPointer() = form;
}

QWidget* MainForm() {
    return MainFormPointer().data();
}

// Plain text makes markup show literally. helpContext is ignored, the box has no parent until the
// constructor reparents it, and the caller must delete it.
TMyMessageForm* CreateMessageBox(const std::string& text, TMsgDlgKind kind, std::uint32_t buttons,
                                 const std::string& key, std::uint32_t flags, int /*helpContext*/) {
    auto* box = new TMyMessageForm(kind, buttons, key, flags, nullptr);
    box->setText(QString::fromStdString(text));
    box->setTextFormat(Qt::PlainText);
    box->setAccessibleDescription(QString::fromStdString(text));
    return box;
}

int ShowMessageBox(const std::string& text, TMsgDlgKind kind, std::uint32_t buttons,
                   int defaultResult, const std::string& key, std::uint32_t flags,
                   int helpContext) {
    // With an empty key the box is always shown; with a disabled key defaultResult comes back
    // without a box.
    if (!key.empty() && !IsConfirmationEnabled(key))
        return defaultResult;
    // The unique_ptr deletes the box once Run returns.
    std::unique_ptr<TMyMessageForm> box(
        CreateMessageBox(text, kind, buttons, key, flags, helpContext));
    return box->Run();
}

bool AskConfirmation(const std::string& text, const std::string& key) {
    // When the question is switched off this returns true, because the default result is mrYes.
    return ShowMessageBox(text, TMsgDlgKind::Confirmation, mbYes | mbNo, mrYes, key) == mrYes;
}

void ShowError(const std::string& text) {
    ShowMessageBox(text, TMsgDlgKind::Error, mbOK, mrNone);
}

void ShowInformation(const std::string& text, const std::string& key) {
    ShowMessageBox(text, TMsgDlgKind::Information, mbOK, mrNone, key);
}

void ShowWarning(const std::string& text) {
    ShowMessageBox(text, TMsgDlgKind::Warning, mbOK, mrNone);
}

// Only the presence of the key counts; its value is never read.
bool IsConfirmationEnabled(const std::string& key) {
    return !AppIni().ValueExists(kConfirmationsSection, key);
}

void DisableConfirmation(const std::string& key) {
    AppIni().WriteString(kConfirmationsSection, key, "Disabled");
}

// A minimized window with restore false returns false without being shown. Otherwise the result is
// whether the window actually became the active one.
bool ForceForegroundWindow(QWidget* window, bool restore) {
    if (window == nullptr)
        return false;
    if (window->isMinimized()) {
        if (!restore)
            return false;
        window->showNormal();
    }
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    return QApplication::activeWindow() == window;
}

void CenterOnMonitor(QWidget* window) {
    if (window == nullptr)
        return;
    QScreen* screen = nullptr;
    // The active window's screen wins only when a main form is set; without a main form the
    // primary screen is used.
    if (QWidget* main = MainForm()) {
        QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active != window && active->isVisible())
            screen = active->screen();
        else
            screen = main->screen();
    }
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the window stays where it is.
    if (screen == nullptr)
        return;
    const QRect monitor = screen->geometry();
    const QSize size = window->frameGeometry().size();
    // The whole screen geometry is used, not its available area, and the frame size includes any
    // decoration Qt knows of at this point.
    const TPoint at = CenterOnArea(monitor.left(), monitor.top(), monitor.width(), monitor.height(),
                                   size.width(), size.height());
    window->move(at.X, at.Y);
}

} // namespace lumora
