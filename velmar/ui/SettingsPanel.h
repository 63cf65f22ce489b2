#pragma once

#include "data/EditorContents.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;

namespace velmar {

// The radio-wide settings: twelve drop-down lists and the Radio ID box in the group boxes
// "Default Variables" and "Working Variables". The controls write every change straight into
// the editor contents; Load shows the contents after a decode, New or Open.
class CSettingsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit CSettingsPanel(EditorContents& contents, QWidget* parent = nullptr);

    void Load();
    // Level rules: Factory ('2') disables every control, User and Admin enable them.
    void SetControlsEnabled(bool enabled);
    void SetEmergencyTimesEnabled(bool enabled);

    QComboBox* List(Setting setting) const { return lists_[static_cast<std::size_t>(setting)]; }
    QLineEdit* RadioIdBox() const { return radioId_; }

  signals:
    // The CTCSS Code list got a new selection from the user.
    void CtcssCodeChanged();

  private:
    void OnListChanged(Setting setting, int index);

    EditorContents& contents_;
    std::array<QComboBox*, kSettingCount> lists_{};
    QLineEdit* radioId_ = nullptr;
};

} // namespace velmar
