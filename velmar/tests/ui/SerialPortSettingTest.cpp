/*
 * Tests the serial port settings dialog against a fake device tree and a sandboxed settings file
 * named SerialPort.dll, which the tests fill with INI text. Before each test, init builds a fresh
 * sandbox and a temporary root holding dev/ttyUSB0, a by-id link to it and a dev/pts/5 link to
 * /dev/null; cleanup drops both afterwards. The dialog is given that root, so its port list comes
 * from the fake tree. The tests check what the dialog selects on opening, what OK writes and what
 * the connection probe reads afterwards. Cancel, Escape, refused typed ports and a full disk must
 * leave the file as it was, and the last test uses the real device tree with a real
 * pseudo-terminal.
 */
#include "SerialPortSetting.h"

#include "DialogTestTools.h"
#include "app/Ini.h"
#include "link/TransferControl.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using velmar::CSerialPortSetting;
using namespace velmar::testing;

// The serial port dialog against a real "SerialPort.dll" and a fake /dev tree.
class SerialPortSettingTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // QtTest calls init before every test function, so no test sees files written by another.
        sandbox_ = std::make_unique<SettingsSandbox>();
        root_ = std::make_unique<QTemporaryDir>();
        QDir root(root_->path());
        QVERIFY(root.mkpath(QStringLiteral("dev/serial/by-id")));
        QVERIFY(root.mkpath(QStringLiteral("dev/pts")));
        // Creates dev/ttyUSB0 as an empty regular file; layout still expects the dialog to list it
        // as /dev/ttyUSB0.
        QVERIFY(QFile(root.filePath(QStringLiteral("dev/ttyUSB0"))).open(QIODevice::WriteOnly));
        // The relative target climbs from dev/serial/by-id back to dev, so the link resolves to
        // the fake ttyUSB0 inside the temporary root.
        QVERIFY(QFile::link(QStringLiteral("../../ttyUSB0"),
                            root.filePath(QStringLiteral(
                                "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"))));
        // A character device that detection does not list, like a simulator's pseudo-terminal.
        QVERIFY(
            QFile::link(QStringLiteral("/dev/null"), root.filePath(QStringLiteral("dev/pts/5"))));
    }
    void cleanup() {
        sandbox_.reset();
        root_.reset();
    }

    void layout() {
        CSerialPortSetting dlg(nullptr, root_->path());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Serial Port Settings"));
        QComboBox* ports = Ports(&dlg);
        QVERIFY(ports != nullptr);
        QVERIFY(ports->isEditable()); // a port not listed can be typed in
        // Four fixed COM entries come first, then the by-id link under its readable label, then
        // the device it points at.
        QCOMPARE(Texts(ports), (QStringList{"COM1", "COM2", "COM3", "COM4",
                                            "FTDI FT232R USB UART A1 (ttyUSB0)", "/dev/ttyUSB0"}));
        QComboBox* bauds = Bauds(&dlg);
        QVERIFY(bauds != nullptr);
        QCOMPARE(Texts(bauds), (QStringList{"9600", "19200", "23000", "38400", "56700", "115200"}));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(ports->isVisible());
        // The rate box exists but stays hidden, yet OK still writes a rate, as the data rows
        // check.
        QVERIFY(!bauds->isVisible());
        QVERIFY(qobject_cast<QPushButton*>(FindButton(&dlg, QStringLiteral("OK")))->isDefault());
        QVERIFY(FindButton(&dlg, QStringLiteral("Cancel")) != nullptr);
        QLabel* label = Label(&dlg, ports);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text().remove('&'), QStringLiteral("Serial Port:"));
    }

    void openSelectsAndOkWrites_data() {
        QTest::addColumn<QByteArray>("file"); // contents of SerialPort.dll; empty: no file
        QTest::addColumn<QString>("shown");   // selected port text, empty: no selection
        QTest::addColumn<QString>("port");    // "ComPort" written by OK
        QTest::addColumn<QString>("baud");    // "Baud Rate" written by OK

        // With no file, the first entry, COM1, is chosen, and OK writes COM1 at 9600.
        QTest::newRow("no file") << QByteArray() << "COM1"
                                 << "COM1"
                                 << "9600";
        QTest::newRow("COM3") << QByteArray("[SerialPort]\nComPort=COM3\nBaud Rate=9600\n")
                              << "COM3"
                              << "COM3"
                              << "9600";
        // Section, key and value match without regard to letter case, and a missing rate is
        // written as 9600.
        QTest::newRow("letter case") << QByteArray("[serialport]\ncomport=com2\n") << "COM2"
                                     << "COM2"
                                     << "9600";
        QTest::newRow("hidden rate passes through")
            << QByteArray("[SerialPort]\nComPort=COM2\nBaud Rate=38400\n") << "COM2"
            << "COM2"
            << "38400";
        // A rate not in the list is written back as an empty value, which the probe turns into
        // 9600.
        QTest::newRow("rate not listed")
            << QByteArray("[SerialPort]\nComPort=COM2\nBaud Rate=4800\n") << "COM2"
            << "COM2"
            << "";
        // An unknown port leaves nothing selected and is stored empty, while its listed rate is
        // kept.
        QTest::newRow("port not listed")
            << QByteArray("[SerialPort]\nComPort=COM7\nBaud Rate=19200\n") << ""
            << ""
            << "19200";
        QTest::newRow("unplugged adapter")
            << QByteArray("[SerialPort]\nComPort=/dev/ttyUSB3\n") << ""
            << ""
            << "9600";
        QTest::newRow("detected device")
            << QByteArray("[SerialPort]\nComPort=/dev/ttyUSB0\n") << "/dev/ttyUSB0"
            << "/dev/ttyUSB0"
            << "9600";
        // A stored by-id path is shown by its label but written back as the full link path.
        QTest::newRow("stable name") << QByteArray("[SerialPort]\nComPort=/dev/serial/by-id/"
                                                   "usb-FTDI_FT232R_USB_UART_A1-if00-port0\n")
                                     << "FTDI FT232R USB UART A1 (ttyUSB0)"
                                     << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"
                                     << "9600";
        // The pseudo-terminal is not detected, yet a stored path to it is listed and kept along
        // with its rate.
        QTest::newRow("pseudo-terminal kept")
            << QByteArray("[SerialPort]\nComPort=/dev/pts/5\nBaud Rate=115200\n") << "/dev/pts/5"
            << "/dev/pts/5"
            << "115200";
        // A bare COM selects COM1, and a stored rate of 1 comes out as 19200, the list's second
        // entry.
        QTest::newRow("prefix") << QByteArray("[SerialPort]\nComPort=COM\nBaud Rate=1\n") << "COM1"
                                << "COM1"
                                << "19200";
    }
    void openSelectsAndOkWrites() {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        QFETCH(QString, port);
        QFETCH(QString, baud);
        if (!file.isEmpty()) {
            sandbox_->Write(QStringLiteral("SerialPort.dll"), file);
        }
        CSerialPortSetting dlg(nullptr, root_->path());
        QCOMPARE(Ports(&dlg)->currentText(), shown);
        // Nothing is selected (index below zero) exactly when the row expects an empty text.
        QCOMPARE(Ports(&dlg)->currentIndex() < 0, shown.isEmpty());
        dlg.show();
        // Return in the port box reaches the default OK button, so this also checks the
        // default-button wiring.
        QTest::keyClick(Ports(&dlg), Qt::Key_Return); // OK is the default button
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        // Missing keys read as "-", so an expected empty value only matches a key that was written
        // with nothing after the equals sign.
        const velmar::CIni ini(sandbox_->FilePath(QStringLiteral("SerialPort.dll")).toStdString());
        QCOMPARE(QString::fromStdString(ini.GetString("SerialPort", "ComPort", "-")), port);
        QCOMPARE(QString::fromStdString(ini.GetString("SerialPort", "Baud Rate", "-")), baud);
        // What the connection probe then opens: empty values fall back to COM1 at 9600.
        const velmar::PortSettings probe = velmar::ReadSerialPortSettings();
        // For example, the port not listed row stores an empty port and keeps 19200, so the probe
        // opens COM1 at 19200.
        QCOMPARE(QString::fromStdString(probe.name),
                 port.isEmpty() ? QStringLiteral("COM1") : port);
        QCOMPARE(probe.baud, baud.isEmpty() ? 9600u : baud.toUInt());
    }

    void choosingAStableNameStoresItsFullPath() {
        CSerialPortSetting dlg(nullptr, root_->path());
        dlg.show();
        QComboBox* ports = Ports(&dlg);
        // Picks the by-id entry by its label; the file must receive the link path, not the label
        // or /dev/ttyUSB0.
        ports->setCurrentIndex(
            ports->findText(QStringLiteral("FTDI FT232R USB UART A1 (ttyUSB0)")));
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QVERIFY(
            sandbox_->Read(QStringLiteral("SerialPort.dll"))
                .contains("ComPort=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0\n"));
    }

    // A custom port once replaced by a listed one is typed in again; OK checks the text.
    void typedPortIsCheckedOnOk_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused, the dialog stays open
        // In the fake root, dev/pts/5 is a link to /dev/null, a character device, and this row
        // expects it to be stored.
        QTest::newRow("terminal not listed") << "/dev/pts/5"
                                             << "/dev/pts/5";
        QTest::newRow("link to a device")
            << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"
            << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
        QTest::newRow("entry text") << "com2"
                                    << "COM2";
        QTest::newRow("entry label") << "FTDI FT232R USB UART A1 (ttyUSB0)"
                                     << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
        // A device absent from the fake tree, a relative path and a folder are each refused.
        QTest::newRow("missing device") << "/dev/ttyUSB9"
                                        << "";
        QTest::newRow("relative path") << "dev/pts/5"
                                       << "";
        QTest::newRow("a folder") << "/dev/serial"
                                  << "";
        QTest::newRow("entry value") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
    }
    void typedPortIsCheckedOnOk() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const QByteArray before("[SerialPort]\nComPort=COM1\nBaud Rate=9600\n");
        sandbox_->Write(QStringLiteral("SerialPort.dll"), before);
        CSerialPortSetting dlg(nullptr, root_->path());
        dlg.show();
        QComboBox* ports = Ports(&dlg);
        // The terminal must not already be listed, so accepting it proves the OK check and not a
        // list match.
        QVERIFY(!Texts(ports).contains(QStringLiteral("/dev/pts/5")));
        ports->setEditText(typed);
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();
        if (stored.isEmpty()) {
            QCOMPARE(answerer.Texts(),
                     QStringList{typed + QStringLiteral(" is not a serial port.")});
            // The refusal comes in a box captioned Notify and leaves the file byte for byte as it
            // was.
            QCOMPARE(answerer.Seen().front().caption, QStringLiteral("Notify"));
            QVERIFY(dlg.isVisible());
            QCOMPARE(sandbox_->Read(QStringLiteral("SerialPort.dll")), before);
            return;
        }
        QVERIFY(answerer.Texts().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const velmar::CIni ini(sandbox_->FilePath(QStringLiteral("SerialPort.dll")).toStdString());
        QCOMPARE(QString::fromStdString(ini.GetString("SerialPort", "ComPort", "-")), stored);
        // Next time the stored terminal is listed and chosen.
        CSerialPortSetting again(nullptr, root_->path());
        QCOMPARE(Ports(&again)->currentData().toString(), stored);
    }

    void cancelWritesNothing() {
        // Runs once with no file and once with a file holding a comment; each case is closed by
        // Cancel and then by Escape.
        for (const QByteArray& before :
             {QByteArray(), QByteArray("; kept as it is\n[SerialPort]\nComPort=COM3\n")}) {
            if (!before.isEmpty()) {
                sandbox_->Write(QStringLiteral("SerialPort.dll"), before);
            }
            for (int way = 0; way < 2; ++way) {
                CSerialPortSetting dlg(nullptr, root_->path());
                dlg.show();
                // Index 3 is COM4, a change that would show in the file had anything been written.
                Ports(&dlg)->setCurrentIndex(3);
                if (way == 0) {
                    FindButton(&dlg, QStringLiteral("Cancel"))->click();
                } else {
                    QTest::keyClick(&dlg, Qt::Key_Escape);
                }
                QCOMPARE(dlg.result(), int(QDialog::Rejected));
                QCOMPARE(sandbox_->Exists(QStringLiteral("SerialPort.dll")), !before.isEmpty());
                QCOMPARE(sandbox_->Read(QStringLiteral("SerialPort.dll")), before);
            }
        }
    }

    void okKeepsTheFilesOtherLines() {
        sandbox_->Write(QStringLiteral("SerialPort.dll"),
                        "; comment\n[Other]\nx=1\n[SerialPort]\nComPort=COM2\nBaud Rate=38400\n");
        CSerialPortSetting dlg(nullptr, root_->path());
        dlg.show();
        // Only the ComPort value changes; the comment, the Other section and the 38400 rate must
        // stay unchanged.
        Ports(&dlg)->setCurrentIndex(Ports(&dlg)->findText(QStringLiteral("COM4")));
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QCOMPARE(
            sandbox_->Read(QStringLiteral("SerialPort.dll")),
            QByteArray("; comment\n[Other]\nx=1\n[SerialPort]\nComPort=COM4\nBaud Rate=38400\n"));
    }

    // A choice the settings file cannot take is said, and the dialog stays open with it: the
    // probe would otherwise go on with the old port while the user believes it changed.
    void okOnAFullDiskSaysThePortDidNotChange() {
        const QByteArray before("[SerialPort]\nComPort=COM2\nBaud Rate=38400\n");
        sandbox_->Write(QStringLiteral("SerialPort.dll"), before);
        CSerialPortSetting dlg(nullptr, root_->path());
        dlg.show();
        Ports(&dlg)->setCurrentIndex(Ports(&dlg)->findText(QStringLiteral("COM4")));
        BoxAnswerer answerer;
        {
            // FullDisk is in force only inside this scope, so the first OK fails and the second,
            // below, has room.
            FullDisk full;
            FindButton(&dlg, QStringLiteral("OK"))->click();
        }
        ExpectWriteFailureBox(answerer,
                              QStringLiteral("The settings file could not be written, so the port "
                                             "was not changed:\n"),
                              QStringLiteral("SerialPort.dll"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(Ports(&dlg)->currentText(), QStringLiteral("COM4"));
        QCOMPARE(sandbox_->Read(QStringLiteral("SerialPort.dll")), before);

        // With room again, the same OK stores the port and the rate together.
        answerer.Clear();
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QVERIFY(answerer.Seen().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The hidden rate is written along with the new port, giving the same three lines as
        // before but with COM4.
        QCOMPARE(sandbox_->Read(QStringLiteral("SerialPort.dll")),
                 QByteArray("[SerialPort]\nComPort=COM4\nBaud Rate=38400\n"));
    }

    void realPseudoTerminalIsListedOnTheRealSystem() {
        // Opens a real pseudo-terminal pair; ptsname gives the path of its slave side, which the
        // settings file then names.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QCOMPARE(::grantpt(master), 0);
        QCOMPARE(::unlockpt(master), 0);
        const QString slave = QString::fromLocal8Bit(::ptsname(master));
        sandbox_->Write(QStringLiteral("SerialPort.dll"),
                        "[SerialPort]\nComPort=" + slave.toLocal8Bit() + "\n");
        // The default constructor uses the real /dev, where the open slave exists, so the stored
        // path is shown as the current text.
        CSerialPortSetting dlg; // the real /dev and /sys
        QCOMPARE(Ports(&dlg)->currentText(), slave);
        QCOMPARE(Texts(Ports(&dlg)).mid(0, 4), (QStringList{"COM1", "COM2", "COM3", "COM4"}));
        ::close(master);
    }

  private:
    static QComboBox* Ports(QWidget* dialog) {
        // Finds the port box through FindByName with the label text; it may return nullptr, which
        // layout checks.
        return FindByName<QComboBox>(dialog, QStringLiteral("Serial Port:"));
    }
    static QComboBox* Bauds(QWidget* dialog) {
        return FindByName<QComboBox>(dialog, QStringLiteral("Baudrate:"));
    }
    static QLabel* Label(QWidget* dialog, QWidget* buddy) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->buddy() == buddy) {
                return label;
            }
        }
        return nullptr;
    }
    static QStringList Texts(QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->itemText(i);
        }
        return texts;
    }

    std::unique_ptr<SettingsSandbox> sandbox_;
    std::unique_ptr<QTemporaryDir> root_;
};

QTEST_MAIN(SerialPortSettingTest)
#include "SerialPortSettingTest.moc"
