/*
 * Loads the serial port name and baud from the SerialPort section of the settings file. An empty
 * name falls back to COM1, and a baud that reads as zero falls back to 9600.
 */
#include "TransferControl.h"
#include "app/Ini.h"
#include "app/SettingsFolder.h"

namespace velmar {

PortSettings ReadSerialPortSettings() {
    const CIni ini(SettingsFilePath("SerialPort.dll").string());
    PortSettings settings;
    settings.name = ini.GetString("SerialPort", "ComPort", "");
    settings.baud = LeadingNumber(ini.GetString("SerialPort", "Baud Rate", ""));
    if (settings.name.empty()) {
        settings.name = "COM1";
    }
    if (settings.baud == 0) {
        settings.baud = 9600;
    }
    return settings;
}

} // namespace velmar
