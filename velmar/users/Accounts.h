#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// The account file: one key per account in section "UserPermissLevel" of "PermissLevel.dll";
// the value is the level digit followed by the password record. Every operation reads the
// file again; nothing is kept in memory.
inline constexpr std::string_view kAccountFileName = "PermissLevel.dll";
inline constexpr std::string_view kAccountSection = "UserPermissLevel";

inline constexpr char kLevelUser = '0';
inline constexpr char kLevelAdmin = '1';
inline constexpr char kLevelFactory = '2';

// Where the account file lives (see SettingsFilePath).
std::string AccountFilePath();

// The account's whole value; empty when there is no such account.
std::string ReadAccount(std::string_view name);
// The account's level digit when name and password match. A record still holding the
// password text is rewritten in hashed form after a successful sign-in.
std::optional<char> CheckLogin(std::string_view name, std::string_view password);

// Writes levelDigit and a new password record under name. False with *error set when the
// name cannot be a key or the file cannot be written.
bool CreateAccount(std::string_view name, char levelDigit, std::string_view password,
                   std::string* error = nullptr);
bool UpdateAccount(std::string_view name, char levelDigit, std::string_view password,
                   std::string* error = nullptr);
// False when the old password does not match (or the write fails); the level stays.
bool ChangeOwnPassword(std::string_view name, std::string_view oldPassword,
                       std::string_view newPassword, std::string* error = nullptr);
bool DeleteAccount(std::string_view name, std::string* error = nullptr);

struct AccountEntry {
    std::string name;
    std::string_view levelText; // one of the texts LevelText gives, which live for good
};
// Every key of the section in file order with its level text; a name that repeats is listed
// once.
std::vector<AccountEntry> ListAccounts();
// Why the account file cannot be read (it is there but unreadable, too large, not a file);
// nothing when it can, or when it is missing (no accounts yet).
std::optional<std::string> AccountFileProblem();
// Whether any key of the section holds a non-empty value.
bool AnyAccountExists();

// "Admin" for a value starting with "1", "Factory" for "2", otherwise "User".
std::string_view LevelText(std::string_view value);
// The level list's position for a value (0 User, 1 Admin, 2 Factory).
int LevelIndexOfValue(std::string_view value);
// The level digit for a level list position; anything but 1 and 2 means User.
char LevelDigitOfIndex(int index);

// Whether name can be stored as an account key: not blank, no "=" or line break, and not
// starting with ";" or "[" (which would make the line a comment or a section).
bool IsStorableUserName(std::string_view name);

} // namespace velmar
