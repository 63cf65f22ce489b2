// The settings and account files are text files a user may edit or replace: the bytes become
// "SerialPort.dll" and "PermissLevel.dll" in a settings folder and go through every reader of
// them (port settings, account list, account lookup, a sign-in); then a write of one key must
// keep every other key as it read.
#include "app/Ini.h"
#include "app/IniDocument.h"
#include "link/TransferControl.h"
#include "users/Accounts.h"
#include "users/PasswordRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// One settings folder per process, on a memory file system when there is one; removed at exit.
const std::string& Folder() {
    static const std::string* const folder = [] {
        const std::string base = std::filesystem::is_directory("/dev/shm")
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        auto* name = new std::string(base + "/settings-fuzz-XXXXXX");
        if (::mkdtemp(name->data()) == nullptr) {
            std::abort();
        }
        ::setenv("VELMAR_CONFIG_DIR", name->c_str(), 1);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(*folder, error);
        });
        return name;
    }();
    return *folder;
}

void Put(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmar;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string serial = Folder() + "/SerialPort.dll";
    const std::string accounts = Folder() + "/PermissLevel.dll";
    Put(serial, bytes);
    Put(accounts, bytes);

    const PortSettings port = ReadSerialPortSettings();
    if (port.name.empty() || port.baud == 0) {
        std::abort(); // the defaults stand in for what is missing
    }
    (void)AccountFileProblem();
    (void)AnyAccountExists();
    const auto listed = ListAccounts();
    for (std::size_t i = 0; i < listed.size() && i < 4; ++i) {
        (void)ReadAccount(listed[i].name);
    }
    // A sign-in with a password the record does not hold is refused. (A plain record that does
    // hold it signs in and is rewritten as a hash, which costs a second or more; that path has
    // its own tests.) Hashes are not tried: each costs as much.
    if (!listed.empty()) {
        const std::string value = ReadAccount(listed.front().name);
        const std::string_view record = value.size() > 1 ? std::string_view(value).substr(1) : "";
        if (!IsHashedRecord(record) && record != "fuzz" &&
            CheckLogin(listed.front().name, "fuzz")) {
            std::abort();
        }
    }

    CIni ini(serial);
    const auto before = ini.GetEntries("SerialPort");
    if (ini.WriteString("SerialPort", "Fuzz", "written")) {
        if (ini.GetString("SerialPort", "Fuzz") != "written") {
            std::abort();
        }
        for (const auto& [key, value] : before) {
            if (!IniNamesEqual(key, "Fuzz") && ini.GetString("SerialPort", key) != value) {
                std::abort();
            }
        }
    }
    return 0;
}
