#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;

namespace velmar {

// "Serial Port Settings": the port that the connection probe opens, stored as "ComPort" (and
// the hidden baud rate as "Baud Rate") in section "SerialPort" of "SerialPort.dll". OK writes
// both and closes (Accepted); Cancel writes nothing. `systemRoot` is where /dev and /sys are
// looked for ("/" but in tests).
class CSerialPortSetting : public QDialog {
    Q_OBJECT
  public:
    explicit CSerialPortSetting(QWidget* parent = nullptr,
                                const QString& systemRoot = QStringLiteral("/"));

  public slots:
    void accept() override;

  private:
    QComboBox* portList_;
    QLabel* baudLabel_;
    QComboBox* baudList_;
};

} // namespace velmar
