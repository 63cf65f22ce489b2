/*
 * Stores accounts as keys of one INI section in the account file; each value is a level digit
 * followed by a password record from HashPassword. Single lookups and writes go through a fresh
 * CIni opened with mode 0600. Listing and the any-account test instead read the whole file once
 * with POSIX calls into a CIniDocument. CheckLogin upgrades records that PasswordMatches accepts
 * but IsHashedRecord does not. Every write path ends in WriteRecord, which refuses names that
 * cannot be keys.
 */
#include "users/Accounts.h"

#include "app/Ini.h"
#include "app/IniDocument.h"
#include "app/SettingsFolder.h"
#include "users/PasswordRecord.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {

namespace {

// Passed to CIni as the file mode: octal 0600, read and write for the owner only.
constexpr unsigned kAccountFileMode = 0600;

CIni AccountFile() {
    CIni ini(AccountFilePath());
    ini.SetFileMode(kAccountFileMode);
    return ini;
}

// The account file's text; empty when the file is missing, nothing when it cannot be read
// (AccountFileProblem tells why). Read here rather than through CIni, so that the file's
// bytes become the document's text without a copy.
std::optional<CIniDocument> ReadAccountDocument() {
    const std::string path = AccountFilePath();
    // O_NONBLOCK keeps open from waiting when the path names a FIFO; such a path is then turned
    // away by the S_ISREG test below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file gives an empty document, meaning no accounts; any other open error gives
        // nothing.
        return errno == ENOENT ? std::optional(CIniDocument::Parse({})) : std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > CIni::kMaxFileSize) {
        ::close(fd);
        return std::nullopt;
    }
    std::string contents;
    contents.reserve(static_cast<size_t>(info.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The size limit is checked again while reading, since the file may grow after fstat. A
        // read error, or a file past CIni::kMaxFileSize, gives nothing.
        if (got < 0 || contents.size() + static_cast<size_t>(got) > CIni::kMaxFileSize) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        contents.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return CIniDocument::ParseOwned(std::move(contents));
}

void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

bool WriteRecord(std::string_view name, char levelDigit, std::string_view password,
                 std::string* error) {
    if (!IsStorableUserName(name)) {
        SetError(error, "the user name cannot be stored in the account file");
        return false;
    }
    const auto record = HashPassword(password);
    if (!record) {
        SetError(error, "the password could not be hashed");
        return false;
    }
    CIni ini = AccountFile();
    if (!ini.WriteString(kAccountSection, name, std::string(1, levelDigit) + *record)) {
        SetError(error, ini.LastError());
        return false;
    }
    return true;
}

} // namespace

std::string AccountFilePath() {
    return SettingsFilePath(kAccountFileName).string();
}

std::string ReadAccount(std::string_view name) {
    return AccountFile().GetString(kAccountSection, name);
}

std::optional<char> CheckLogin(std::string_view name, std::string_view password) {
    const std::string value = ReadAccount(name);
    if (value.empty()) {
        return std::nullopt;
    }
    // Drops the leading level digit; the rest is the password record.
    const std::string_view record = std::string_view(value).substr(1);
    if (!PasswordMatches(record, password)) {
        return std::nullopt;
    }
    // Only a record that matched yet is not in hashed form is rewritten, and it keeps the same
    // level digit.
    if (!IsHashedRecord(record)) {
        // Best effort: a failed rewrite leaves the old record, which still signs in.
        WriteRecord(name, value.front(), password, nullptr);
    }
    return value.front();
}

bool CreateAccount(std::string_view name, char levelDigit, std::string_view password,
                   std::string* error) {
    // A key line with an empty value is no account; it gives way to the name as typed now.
    CIni ini = AccountFile();
    // The delete runs only for a storable name that has no non-empty value. A failed delete stops
    // before anything is written.
    if (IsStorableUserName(name) && ReadAccount(name).empty() &&
        !ini.DeleteKey(kAccountSection, name)) {
        SetError(error, ini.LastError());
        return false;
    }
    return WriteRecord(name, levelDigit, password, error);
}

bool UpdateAccount(std::string_view name, char levelDigit, std::string_view password,
                   std::string* error) {
    return WriteRecord(name, levelDigit, password, error);
}

bool ChangeOwnPassword(std::string_view name, std::string_view oldPassword,
                       std::string_view newPassword, std::string* error) {
    const std::string value = ReadAccount(name);
    if (value.empty() || !PasswordMatches(std::string_view(value).substr(1), oldPassword)) {
        SetError(error, "the old password does not match");
        return false;
    }
    // The level digit read with the old record is written back unchanged.
    return WriteRecord(name, value.front(), newPassword, error);
}

bool DeleteAccount(std::string_view name, std::string* error) {
    CIni ini = AccountFile();
    if (!ini.DeleteKey(kAccountSection, name)) {
        SetError(error, ini.LastError());
        return false;
    }
    return true;
}

std::vector<AccountEntry> ListAccounts() {
    // One read of the file; a name that repeats is one account (its first line counts). The
    // list is built from places in the file's text, so a file of many short names costs
    // little more than the list itself.
    std::vector<AccountEntry> accounts;
    // An unreadable file gives an empty list, the same as a file with no accounts.
    const auto document = ReadAccountDocument();
    if (!document) {
        return accounts;
    }
    const std::vector<size_t> lines = document->EntryLines(kAccountSection);
    accounts.reserve(lines.size());
    for (const size_t line : lines) {
        const auto [name, value] = document->EntryAt(line);
        // LevelText returns views of string literals, so levelText stays valid after the document
        // is gone.
        accounts.push_back({std::string(name), LevelText(value)});
    }
    return accounts;
}

std::optional<std::string> AccountFileProblem() {
    const CIni ini = AccountFile();
    if (ini.IsReadable()) {
        return std::nullopt;
    }
    return ini.LastError();
}

bool AnyAccountExists() {
    const auto document = ReadAccountDocument();
    // An unreadable file counts as having no accounts.
    if (!document) {
        return false;
    }
    for (const size_t line : document->EntryLines(kAccountSection)) {
        // A key with an empty value is not an account, which matches ReadAccount's use of empty to
        // mean none.
        if (!document->EntryAt(line).second.empty()) {
            return true;
        }
    }
    return false;
}

std::string_view LevelText(std::string_view value) {
    switch (LevelIndexOfValue(value)) {
    case 1:
        return "Admin";
    case 2:
        return "Factory";
    default:
        return "User";
    }
}

int LevelIndexOfValue(std::string_view value) {
    // Only the first character counts: "2..." gives 2, and an empty value gives 0.
    if (value.starts_with(kLevelAdmin)) {
        return 1;
    }
    if (value.starts_with(kLevelFactory)) {
        return 2;
    }
    return 0;
}

char LevelDigitOfIndex(int index) {
    // For example, 2 gives '2', and -1 or 5 gives '0'.
    return index == 1 ? kLevelAdmin : index == 2 ? kLevelFactory : kLevelUser;
}

bool IsStorableUserName(std::string_view name) {
    return CIniDocument::IsStorableKey(name);
}

} // namespace velmar
