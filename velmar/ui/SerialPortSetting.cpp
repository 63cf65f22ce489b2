/*
 * Implements the serial port dialog. It reads the stored port and baud texts from the settings
 * file, fills both lists, and selects the stored entries. On OK it resolves the port text to a
 * value and writes both keys in one call. Each port entry shows its label and carries its value as
 * item data; where the two differ, the value is also the tooltip. The hidden baud list only
 * carries the stored rate through. accept keeps the dialog open on an unusable port or a failed
 * write.
 */
#include "SerialPortSetting.h"

#include "LabelledControls.h"
#include "MessageBoxes.h"
#include "app/Ini.h"
#include "app/SettingsFolder.h"
#include "link/SerialPortList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr std::string_view kSettingsFile = "SerialPort.dll";
constexpr std::string_view kSection = "SerialPort";
constexpr std::string_view kPortKey = "ComPort";
constexpr std::string_view kBaudKey = "Baud Rate";

CIni SettingsFile() {
    return CIni(SettingsFilePath(kSettingsFile).string());
}

// Selects the entry the stored text chooses (see SelectStoredEntry), or none.
void SelectStored(QComboBox* list, const std::vector<std::string>& values,
                  const std::string& stored) {
    const std::optional<size_t> index = SelectStoredEntry(values, stored);
    // An index of -1 leaves no entry selected; for the baud list, accept then writes an empty
    // value.
    list->setCurrentIndex(index ? static_cast<int>(*index) : -1);
}

} // namespace

CSerialPortSetting::CSerialPortSetting(QWidget* parent, const QString& systemRoot)
    : QDialog(parent), systemRoot_(systemRoot), portList_(new QComboBox), baudLabel_(nullptr),
      baudList_(new QComboBox) {
    setWindowTitle(QStringLiteral("Serial Port Settings"));
    setWindowIcon(ApplicationIcon());

    const CIni ini = SettingsFile();
    const std::string storedPort = ini.GetString(kSection, kPortKey);
    const std::string storedBaud = ini.GetString(kSection, kBaudKey);

    std::vector<std::string> portValues;
    for (const SerialPortChoice& choice :
         SerialPortChoices(QFile::encodeName(systemRoot).toStdString(), storedPort)) {
        // The label is what is shown. The value is kept as item data, and that data is what accept
        // and ChosenPort store.
        portList_->addItem(ToQString(choice.label), ToQString(choice.value));
        if (choice.label != choice.value) {
            portList_->setItemData(portList_->count() - 1, ToQString(choice.value),
                                   Qt::ToolTipRole);
        }
        portValues.push_back(choice.value);
    }
    // The list is editable so that an unlisted port can be typed. NoInsert keeps typed text out of
    // the list, so text that matches no entry stays unmatched until ChosenPort checks it.
    portList_->setEditable(true);
    portList_->setInsertPolicy(QComboBox::NoInsert);
    // An editable list keeps Return to itself; OK stays the default button.
    connect(portList_->lineEdit(), &QLineEdit::returnPressed, this, &CSerialPortSetting::accept);
    SelectStored(portList_, portValues, storedPort);

    std::vector<std::string> baudValues;
    for (std::string_view rate : kBaudRateTexts) {
        baudList_->addItem(ToQString(rate), ToQString(rate));
        baudValues.emplace_back(rate);
    }
    SelectStored(baudList_, baudValues, storedBaud);

    // The baud rate list is kept but not shown: the stored rate passes through OK unchanged
    // when it is one of the listed rates.
    auto* form = new QFormLayout;
    baudLabel_ = MakeBuddyLabel(QStringLiteral("&Baudrate:"), baudList_);
    form->addRow(baudLabel_, baudList_);
    form->addRow(MakeBuddyLabel(QStringLiteral("Serial &Port:"), portList_), portList_);
    // Row 0 is the baud row, added first. Hiding it keeps baudList_ and its selection, which
    // accept still writes.
    form->setRowVisible(0, false);
    portList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    SetMinimumChars(portList_, 20);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSerialPortSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSerialPortSetting::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    portList_->setFocus();
}

std::optional<std::string> CSerialPortSetting::ChosenPort() {
    const QString text = portList_->currentText().trimmed();
    if (text.isEmpty()) {
        return std::string(); // no selection: the probe falls back to COM1
    }
    // An entry's label or value stands for its value, whichever way it got there.
    int entry = portList_->findText(text, Qt::MatchFixedString);
    if (entry < 0) {
        entry = portList_->findData(text);
    }
    if (entry >= 0) {
        return ToStdString(portList_->itemData(entry).toString());
    }
    const std::string typed = ToStdString(text);
    // Text that matches no entry is kept only when IsTypedPortUsable accepts it under systemRoot_;
    // nullopt makes accept refuse it.
    if (!IsTypedPortUsable(QFile::encodeName(systemRoot_).toStdString(), typed)) {
        return std::nullopt;
    }
    return typed;
}

void CSerialPortSetting::accept() {
    const std::optional<std::string> port = ChosenPort();
    if (!port) {
        ShowNotify(this, QStringLiteral("%1 is not a serial port.").arg(portList_->currentText()));
        portList_->setFocus();
        portList_->lineEdit()->selectAll();
        return;
    }
    const auto valueOf = [](const QComboBox* list) {
        // A stored baud text that is not in kBaudRateTexts selects nothing, so it is written back
        // as an empty string.
        return list->currentIndex() < 0 ? std::string()
                                        : ToStdString(list->currentData().toString());
    };
    CIni ini = SettingsFile();
    const std::string baud = valueOf(baudList_);
    if (!ini.WriteStrings(kSection, {{kPortKey, *port}, {kBaudKey, baud}})) {
        // The probe would go on with the old port: said, and the choice stays for another try.
        ShowNotify(this, QStringLiteral("The settings file could not be written, so the port was "
                                        "not changed:\n%1")
                             .arg(ToQString(ini.LastError())));
        return;
    }
    // The dialog closes as Accepted only after both keys were written.
    QDialog::accept();
}

} // namespace velmar
