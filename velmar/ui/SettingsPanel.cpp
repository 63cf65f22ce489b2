/*
 * Builds the settings panel: one non-editable list per Setting plus the radio ID box, laid out in
 * two group boxes. User changes flow into the shared EditorContents: each list writes its
 * Selection, and the ID box writes radioId. Load goes the other way. It sets every control from
 * contents_ with signals blocked, then takes back the box's possibly shortened text. Choosing
 * "Enable" for Emergency Call enables the two emergency time lists, and a CTCSS change is
 * announced through CtcssCodeChanged.
 */
#include "SettingsPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace velmar {
namespace {

constexpr int kRadioIdLength = 6;

QString LabelText(Setting setting) {
    const std::string_view label = SettingLabel(setting);
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

} // namespace

CSettingsPanel::CSettingsPanel(EditorContents& contents, QWidget* parent)
    : QWidget(parent), contents_(contents) {
    // Each index from 0 to kSettingCount-1 is cast to a Setting and its list is stored at that
    // same index, the order Load and SetControlsEnabled walk.
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const auto setting = static_cast<Setting>(i);
        auto* list = new QComboBox(this);
        list->setEditable(false);
        list->setAccessibleName(LabelText(setting));
        for (const std::string_view entry : SettingEntries(setting)) {
            list->addItem(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
        }
        // This runs before the connect, so neither the automatic selection made by the first
        // addItem nor this reset writes into contents_.
        list->setCurrentIndex(-1);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, setting](int index) { OnListChanged(setting, index); });
        lists_[i] = list;
    }
    radioId_ = new QLineEdit(this);
    radioId_->setMaxLength(kRadioIdLength);
    radioId_->setAccessibleName(QStringLiteral("Radio ID"));
    // Wide enough for six digits and a little more, whatever the font.
    radioId_->setMinimumWidth(radioId_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                              12);
    connect(radioId_, &QLineEdit::textChanged, this,
            [this](const QString& text) { contents_.radioId = text.toStdString(); });

    // Each pair takes two grid columns: pair 0 uses columns 0 and 1, pair 1 uses 2 and 3, and pair
    // 2 uses 4 and 5.
    auto addPair = [](QGridLayout* grid, int row, int pair, const QString& label, QWidget* field) {
        auto* caption = new QLabel(label);
        caption->setBuddy(field);
        grid->addWidget(caption, row, pair * 2);
        grid->addWidget(field, row, pair * 2 + 1);
    };

    auto* defaults = new QGroupBox(QStringLiteral("Default Variables"), this);
    auto* defaultsGrid = new QGridLayout(defaults);
    addPair(defaultsGrid, 0, 0, LabelText(Setting::KeypadTone), List(Setting::KeypadTone));
    addPair(defaultsGrid, 0, 1, LabelText(Setting::SquelchLevel), List(Setting::SquelchLevel));
    addPair(defaultsGrid, 1, 0, LabelText(Setting::KeypadLock), List(Setting::KeypadLock));
    addPair(defaultsGrid, 1, 1, LabelText(Setting::RogerBeep), List(Setting::RogerBeep));
    // An empty stretching row 2 takes up spare height, so the two rows of the defaults box stay at
    // the top beside the three-row working box.
    defaultsGrid->setRowStretch(2, 1);

    auto* working = new QGroupBox(QStringLiteral("Working Variables"), this);
    auto* workingGrid = new QGridLayout(working);
    addPair(workingGrid, 0, 0, LabelText(Setting::EmgRxTime), List(Setting::EmgRxTime));
    addPair(workingGrid, 0, 1, LabelText(Setting::LowBatteryAlert), List(Setting::LowBatteryAlert));
    addPair(workingGrid, 0, 2, QStringLiteral("Radio ID"), radioId_);
    addPair(workingGrid, 1, 0, LabelText(Setting::EmgTxTime), List(Setting::EmgTxTime));
    addPair(workingGrid, 1, 1, LabelText(Setting::DisplayOption), List(Setting::DisplayOption));
    addPair(workingGrid, 1, 2, LabelText(Setting::PowerSave), List(Setting::PowerSave));
    addPair(workingGrid, 2, 0, LabelText(Setting::EmergencyCall), List(Setting::EmergencyCall));
    addPair(workingGrid, 2, 1, LabelText(Setting::TimeOutTimer), List(Setting::TimeOutTimer));
    addPair(workingGrid, 2, 2, LabelText(Setting::CtcssCode), List(Setting::CtcssCode));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Extra width is shared in the ratio 211 to 362, about 37 to 63 percent.
    row->addWidget(defaults, 211);
    row->addWidget(working, 362);
}

void CSettingsPanel::OnListChanged(Setting setting, int index) {
    contents_.Selection(setting) = index < 0 ? std::nullopt : std::optional<int>(index);
    if (setting == Setting::EmergencyCall && index >= 0) {
        // An entry reading exactly "Enable" enables both emergency time lists, and any other entry
        // disables them. No selection leaves them as they are.
        SetEmergencyTimesEnabled(SettingEntries(setting)[static_cast<std::size_t>(index)] ==
                                 "Enable");
    } else if (setting == Setting::CtcssCode) {
        emit CtcssCodeChanged();
    }
}

void CSettingsPanel::Load() {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const auto setting = static_cast<Setting>(i);
        // While blocked, Load neither writes back into contents_ nor emits CtcssCodeChanged, and
        // it leaves the emergency times' enabled state unchanged.
        const QSignalBlocker block(lists_[i]);
        lists_[i]->setCurrentIndex(SelectedIndex(contents_, setting).value_or(-1));
    }
    const QSignalBlocker block(radioId_);
    radioId_->setText(QString::fromStdString(contents_.radioId));
    // The box holds at most six characters; what it shows is what the editor holds.
    contents_.radioId = radioId_->text().toStdString();
}

void CSettingsPanel::SetControlsEnabled(bool enabled) {
    for (QComboBox* list : lists_) {
        list->setEnabled(enabled);
    }
    radioId_->setEnabled(enabled);
}

void CSettingsPanel::SetEmergencyTimesEnabled(bool enabled) {
    List(Setting::EmgRxTime)->setEnabled(enabled);
    List(Setting::EmgTxTime)->setEnabled(enabled);
}

} // namespace velmar
