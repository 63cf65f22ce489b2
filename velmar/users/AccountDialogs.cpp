/*
 * Holds the OK-button logic of the account dialogs, apart from any window. Each check tests its
 * fields in a fixed order, stops at the first failure and fills an outcome struct with the message
 * and the boxes to clear. Checks that pass every test hand the file write to the Accounts
 * functions, and a failed write is recorded through TakeWrite. Nothing is cached; every check
 * reads the account file anew.
 */
#include "users/AccountDialogs.h"

#include "app/IniDocument.h"
#include "users/Accounts.h"
#include "users/PasswordRecord.h"

namespace velmar {

std::string AccountNotWrittenMessage(std::string_view error) {
    std::string message = "The account file could not be written, so nothing was changed:\n";
    message += error;
    return message;
}

std::string AccountNotReadMessage(std::string_view error) {
    std::string message = "The account file could not be read, so nobody can sign in:\n";
    message += error;
    return message;
}

namespace {

// The outcome of a write of the account file that every check allowed.
template <typename Outcome> void TakeWrite(Outcome& outcome, bool written) {
    outcome.accepted = written;
    if (!written) {
        outcome.message = AccountNotWrittenMessage(outcome.writeError);
    }
}

} // namespace

LoginOutcome LoginCheck(std::string_view name, std::string_view password) {
    LoginOutcome outcome;
    if (name.empty()) {
        outcome.message = kUsernameEmpty;
    } else if (password.empty()) {
        outcome.message = kPasswordEmpty;
    } else if (const auto level = CheckLogin(name, password)) {
        outcome.accepted = true;
        outcome.levelDigit = *level;
    } else if (const auto problem = AccountFileProblem()) {
        outcome.message = AccountNotReadMessage(*problem);
    } else {
        outcome.message = kLoginIncorrect;
        outcome.clearBoxes = true;
    }
    return outcome;
}

AddUserOutcome AddUserCheck(std::string_view name, std::string_view password, int levelIndex) {
    AddUserOutcome outcome;
    if (name.empty()) {
        outcome.message = kUsernameEmpty;
    } else if (!IsStorableUserName(name)) {
        // Stored as typed, such a name would turn into another key or a comment line.
        outcome.message = kUsernameNotStorable;
    } else if (!ReadAccount(name).empty()) {
        outcome.message = kUsernameExists;
        outcome.resetFields = true;
    } else if (password.empty()) {
        outcome.message = kPasswordEmpty;
    } else {
        // The list position becomes the stored digit; for example, 1 gives '1' (Admin) and any
        // unknown position gives '0' (User).
        TakeWrite(outcome, CreateAccount(name, LevelDigitOfIndex(levelIndex), password,
                                         &outcome.writeError));
    }
    return outcome;
}

EditUserOutcome EditUserCheck(std::string_view name, std::string_view password, int levelIndex) {
    EditUserOutcome outcome;
    // Only the password is checked here; the name is passed to UpdateAccount as given.
    if (password.empty()) {
        outcome.message = kPasswordEmpty;
    } else {
        TakeWrite(outcome, UpdateAccount(name, LevelDigitOfIndex(levelIndex), password,
                                         &outcome.writeError));
    }
    return outcome;
}

DeleteDecision DeleteUserCheck(std::optional<std::string_view> markedName,
                               std::string_view signedInName) {
    if (!markedName) {
        return DeleteDecision::Nothing;
    }
    // Names are found in the file without regard to case, so they are compared the same way
    // here: otherwise signing in as "ADMIN" would let "Admin" delete their own account.
    return IniNamesEqual(*markedName, signedInName) ? DeleteDecision::Refuse
                                                    : DeleteDecision::AskToConfirm;
}

ChangePasswordOutcome ChangePasswordCheck(std::string_view signedInName,
                                          std::string_view oldPassword,
                                          std::string_view newPassword,
                                          std::string_view confirmation) {
    ChangePasswordOutcome outcome;
    if (oldPassword.empty()) {
        outcome.message = kOldPasswordEmpty;
    } else if (newPassword.empty()) {
        outcome.message = kNewPasswordEmpty;
    } else if (confirmation.empty()) {
        // An empty confirmation is reported as a mismatch, not as an empty field.
        outcome.message = kPasswordsDiffer;
    } else if (const std::string value = ReadAccount(signedInName);
               value.empty() || !PasswordMatches(std::string_view(value).substr(1), oldPassword)) {
        outcome.message = kOldPasswordIncorrect;
        outcome.clearOld = outcome.clearNew = outcome.clearConfirm = true;
    } else if (newPassword != confirmation) {
        outcome.message = kPasswordsDiffer;
        outcome.clearNew = outcome.clearConfirm = true;
    } else {
        // The old password was verified just above; the level digit stays as it is.
        TakeWrite(outcome,
                  UpdateAccount(signedInName, value.front(), newPassword, &outcome.writeError));
    }
    return outcome;
}

} // namespace velmar
