/*
 * Adds keyboard access to the main window once its menus, commands and panel exist: menu
 * mnemonics, Alt and F10 to the menu bar, shortcuts and tooltips for the main commands, keys to
 * leave the table and a fixed Tab order. Everything is keyed to the menu titles and command ids
 * the window already has; a title that does not match or an id with no action is skipped.
 */
#include "KeyboardAccess.h"

#include "SettingsPanel.h"
#include "VelmarDlg.h"
#include "grid/ChannelGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

namespace velmar {
namespace {

// Alt pressed and released alone puts the focus on the menu bar; some styles (Fusion) leave
// this off.
class CAltKeyMenuStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Only this hint is changed; every other one is answered by the base style.
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

struct MenuKey {
    QString title;
    QString withMnemonic;
};

// Titles are matched exactly, leading spaces included, and replaced by the same text with an
// ampersand; a menu whose title differs in any way gets no mnemonic. About takes b because A is
// Account's.
const MenuKey kMenuKeys[] = {
    {QStringLiteral("  File"), QStringLiteral("  &File")},
    {QStringLiteral("Program"), QStringLiteral("&Program")},
    {QStringLiteral("Options"), QStringLiteral("&Options")},
    {QStringLiteral("Account"), QStringLiteral("&Account")},
    {QStringLiteral("Logout"), QStringLiteral("&Logout")},
    {QStringLiteral("About"), QStringLiteral("A&bout")},
};

struct CommandKey {
    CVelmarDlg::CommandId id;
    QKeySequence key;
};

// Each key becomes the action's shortcut and is also shown in its tooltip.
const CommandKey kCommandKeys[] = {
    {CVelmarDlg::ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
    {CVelmarDlg::ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
    {CVelmarDlg::ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
    {CVelmarDlg::ID_FILE_SAVE_AS, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
    {CVelmarDlg::ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
    {CVelmarDlg::ID_FILE_EXIT, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    {CVelmarDlg::ID_PROGRAM_READ, QKeySequence(Qt::CTRL | Qt::Key_R)},
    {CVelmarDlg::ID_PROGRAM_WRITE, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)},
};

// The next (or previous) widget that takes Tab focus outside the table.
QWidget* FocusOutside(QWidget* table, bool forward) {
    QWidget* widget = table;
    // The guard bounds the walk at 1000 steps in case the focus chain never leads back to the
    // table.
    for (int guard = 0; guard < 1000; ++guard) {
        widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (widget == nullptr || widget == table) {
            return nullptr;
        }
        // Widgets inside the table and widgets of other windows are passed over.
        if (table->isAncestorOf(widget) || widget->window() != table->window()) {
            continue;
        }
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() &&
            widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

void ApplyKeyboardAccess(CVelmarDlg& window) {
    QMenuBar* bar = window.menuBar();
    for (QAction* action : bar->actions()) {
        for (const MenuKey& key : kMenuKeys) {
            if (action->text() == key.title) {
                action->setText(key.withMnemonic);
            }
        }
    }
    // Owned by the bar and set on the bar alone, so the rest of the window keeps its style.
    auto* style = new CAltKeyMenuStyle();
    style->setParent(bar);
    bar->setStyle(style);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    // F10 puts the focus on the bar and makes its first menu the active one; a bar with no menus
    // is left alone.
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty()) {
            bar->setFocus(Qt::MenuBarFocusReason);
            bar->setActiveAction(bar->actions().front());
        }
    });

    for (const CommandKey& key : kCommandKeys) {
        // An id the window has no action for is skipped.
        if (QAction* action = window.Command(key.id)) {
            action->setShortcut(key.key);
            QString name = action->text();
            // An action text "Open..." with Ctrl+O gives the tooltip "Open (Ctrl+O)", the key
            // written in the platform's own notation.
            name.remove(QStringLiteral("..."));
            action->setToolTip(
                QStringLiteral("%1 (%2)").arg(name, key.key.toString(QKeySequence::NativeText)));
        }
    }

    // Tab moves from cell to cell inside the table; these keys leave it.
    CChannelGrid* grid = window.Grid();
    for (const bool forward : {true, false}) {
        auto* leave = new QShortcut(forward ? QKeySequence(Qt::CTRL | Qt::Key_Tab)
                                            : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                    grid);
        // The keys work while the focus is in the table or any widget inside it, and nowhere else.
        leave->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(leave, &QShortcut::activated, grid, [grid, forward] {
            // The cell edit is ended before the focus leaves, so no editor is left open in the
            // table.
            grid->EndEditing();
            if (QWidget* next = FocusOutside(grid, forward)) {
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            }
        });
    }

    // The panel's rows, left to right, then the table.
    CSettingsPanel* panel = window.Panel();
    const QList<QWidget*> order = {
        panel->List(Setting::KeypadTone),
        panel->List(Setting::SquelchLevel),
        panel->List(Setting::KeypadLock),
        panel->List(Setting::RogerBeep),
        panel->List(Setting::EmgRxTime),
        panel->List(Setting::LowBatteryAlert),
        panel->RadioIdBox(),
        panel->List(Setting::EmgTxTime),
        panel->List(Setting::DisplayOption),
        panel->List(Setting::PowerSave),
        panel->List(Setting::EmergencyCall),
        panel->List(Setting::TimeOutTimer),
        panel->List(Setting::CtcssCode),
        grid,
    };
    // Each widget is chained after the one before it, so the list's order is the Tab order, ending
    // at the table.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

} // namespace velmar
