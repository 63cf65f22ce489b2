/*
 * Keeps a process-wide list of help lines, each paired with the TContextHelpEx that registered it,
 * and turns F1 on a form into a recorded help context. SetAppHelp and Loaded replace an instance's
 * own lines, and the destructor removes them. Loaded installs the event filter once, and only
 * while ShowContextHelp is on. The filter posts a TOpenContextEvent to the instance, and
 * customEvent appends its context to shown_.
 */
#include "HelpUtilsEx.h"

#include "support/NewLangUtils.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <array>
#include <string_view>

namespace lumora {

namespace {

std::vector<std::pair<QString, const TContextHelpEx*>>& HelpLines() {
    static std::vector<std::pair<QString, const TContextHelpEx*>> lines;
    return lines;
}

// The registered "open context" message of the help support.
QEvent::Type OpenContextEvent() {
    // Registered on the first call only; InitHelpUtils makes that call early, so the type number
    // is fixed before any event uses it.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TOpenContextEvent : public QEvent {
  public:
    explicit TOpenContextEvent(QString context)
        : QEvent(OpenContextEvent()), Context(std::move(context)) {}
    QString Context;
};

} // namespace

void InitHelpUtils() {
    (void)OpenContextEvent();
}

TContextHelpEx::TContextHelpEx(QWidget* form) : QObject(form), form_(form) {
    setObjectName("ContextHelp");
}

TContextHelpEx::~TContextHelpEx() {
    Unregister();
    // hooked_ and the QPointer together ensure the filter is removed only when it was installed
    // and the form still exists.
    if (hooked_ && form_)
        form_->removeEventFilter(this);
}

void TContextHelpEx::Unregister() {
    auto& lines = HelpLines();
    std::erase_if(lines, [this](const auto& line) { return line.second == this; });
}

void TContextHelpEx::SetAppHelp(const QStringList& lines) {
    appHelp_ = lines;
    // An instance's lines are removed before they are added again, so repeated calls, such as the
    // one from Loaded, never duplicate them.
    Unregister();
    for (const QString& line : appHelp_)
        HelpLines().emplace_back(line, this);
}

std::vector<std::pair<QString, const TContextHelpEx*>> TContextHelpEx::AllAppHelp() {
    return HelpLines();
}

void TContextHelpEx::Loaded() {
    SetAppHelp(appHelp_);
    if (showContextHelp_ && form_ && !hooked_) {
        form_->installEventFilter(this);
        hooked_ = true;
    }
}

QString TContextHelpEx::ContextOf(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // The nearest tooltip starting with "!" wins: a button without one, inside a panel hinted
        // "!Setup", gives "!Setup".
        if (w->toolTip().startsWith('!'))
            return w->toolTip();
    }
    return QStringLiteral("!App");
}

bool TContextHelpEx::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+F1 is let through. Accepting the ShortcutOverride and filtering it keeps the
        // window's shortcuts from taking F1. The context is posted, so it is handled after the key
        // event.
        if (key->key() == Qt::Key_F1 && !(key->modifiers() & Qt::ShiftModifier)) {
            if (OnHelp)
                OnHelp();
            // Without a focused widget, the form is the starting point.
            const QWidget* at = QApplication::focusWidget();
            QApplication::postEvent(this, new TOpenContextEvent(ContextOf(at ? at : form_)));
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TContextHelpEx::customEvent(QEvent* event) {
    if (event->type() == OpenContextEvent()) {
        // The help display of this program shows nothing; the context is only noted.
        shown_ << static_cast<TOpenContextEvent*>(event)->Context;
    }
}

} // namespace lumora
