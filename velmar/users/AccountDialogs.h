#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmar {

// What the account dialogs check when OK is pressed, without the windows: each function
// runs the checks in the dialog's order and says what the dialog shows and does next. All
// messages are shown with the caption kNotifyCaption and an OK button.
inline constexpr std::string_view kNotifyCaption = "Notify";

inline constexpr std::string_view kUsernameEmpty = "The Username field is empty.";
inline constexpr std::string_view kPasswordEmpty = "The password field is empty.";
inline constexpr std::string_view kLoginIncorrect = "Incorrect Username or Password.";
inline constexpr std::string_view kUsernameExists =
    "That Username already exists, please choose another one.";
inline constexpr std::string_view kUsernameNotStorable =
    "The Username cannot contain \"=\" or line breaks, nor begin with \";\" or \"[\".";
inline constexpr std::string_view kCannotDelete = "Can not delete the selected item.";
inline constexpr std::string_view kConfirmDelete =
    "Are you sure you want to delete the selected item?";
inline constexpr std::string_view kOldPasswordEmpty = "The old password field is empty.";
inline constexpr std::string_view kNewPasswordEmpty = "The new password field is empty.";
inline constexpr std::string_view kPasswordsDiffer =
    "Please type the same password in both password fields.";
inline constexpr std::string_view kOldPasswordIncorrect = "The old password field is incorrect.";

// What sign-in shows when the account file is there but cannot be read (error says why): no
// password can match then, and "Incorrect Username or Password." would send the user looking
// for a typing mistake.
std::string AccountNotReadMessage(std::string_view error);

// What the dialogs show when the account file could not be written (error says why): the
// change was not made, and the dialog stays open so that it can be tried again or cancelled.
std::string AccountNotWrittenMessage(std::string_view error);

// Sign-in. On success the dialog closes and hands back the name as typed and the level.
struct LoginOutcome {
    bool accepted = false;
    std::string message;     // empty when accepted
    char levelDigit = 0;     // when accepted
    bool clearBoxes = false; // empty both boxes and put the caret into the user name box
};
LoginOutcome LoginCheck(std::string_view name, std::string_view password);

// Add User, Edit User and Change Password write the account file once every check passed.
// When that write fails, the outcome is not accepted: writeError tells why, and message is
// AccountNotWrittenMessage of it.

// Add User. When accepted, the account has been written.
struct AddUserOutcome {
    bool accepted = false;
    std::string message;
    bool resetFields = false; // empty both boxes and set the level list back to "User"
    std::string writeError;
};
AddUserOutcome AddUserCheck(std::string_view name, std::string_view password, int levelIndex);

// Edit User: the name cannot change; only the password and the level are written.
struct EditUserOutcome {
    bool accepted = false;
    std::string message;
    std::string writeError;
};
EditUserOutcome EditUserCheck(std::string_view name, std::string_view password, int levelIndex);

// Delete in User Management: the signed-in user's own row is refused; any other row needs
// the user's confirmation (kConfirmDelete, OK and Cancel) before DeleteAccount.
enum class DeleteDecision { Nothing, Refuse, AskToConfirm };
DeleteDecision DeleteUserCheck(std::optional<std::string_view> markedName,
                               std::string_view signedInName);

// Change Password of the signed-in user.
struct ChangePasswordOutcome {
    bool accepted = false;
    std::string message;
    bool clearOld = false;
    bool clearNew = false;
    bool clearConfirm = false;
    std::string writeError;
};
ChangePasswordOutcome ChangePasswordCheck(std::string_view signedInName,
                                          std::string_view oldPassword,
                                          std::string_view newPassword,
                                          std::string_view confirmation);

} // namespace velmar
