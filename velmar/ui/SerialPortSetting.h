#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

class QComboBox;
class QLabel;

namespace velmar {

// "Serial Port Settings": the port that the connection probe opens, stored as "ComPort" (and
// the hidden baud rate as "Baud Rate") in section "SerialPort" of "SerialPort.dll". OK writes
// both and closes (Accepted); Cancel writes nothing. A port that is not listed (a by-id link, a
// simulator's terminal) can be typed in; OK takes it only when it names a serial device.
// `systemRoot` is where /dev and /sys are looked for ("/" but in tests).
class CSerialPortSetting : public QDialog {
    Q_OBJECT
  public:
    explicit CSerialPortSetting(QWidget* parent = nullptr,
                                const QString& systemRoot = QStringLiteral("/"));

  public slots:
    void accept() override;

  private:
    // What OK stores for the port list: the chosen entry's value, or the typed path.
    std::optional<std::string> ChosenPort();

    QString systemRoot_;
    QComboBox* portList_;
    QLabel* baudLabel_;
    QComboBox* baudList_;
};

} // namespace velmar
