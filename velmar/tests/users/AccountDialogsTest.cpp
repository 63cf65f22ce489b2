/*
 * Tests the account checks behind the sign-in, add, edit, delete and change-password dialogs. Each
 * test writes an account file through the fixture and feeds typed values to one check function. It
 * then compares the returned outcome: the message shown, which boxes are cleared or reset, whether
 * it was accepted, and the level digit. Case tables fix the order in which faults are reported.
 * LoginCheck is then used to confirm that an accepted change really reached the file.
 */
#include "users/AccountDialogs.h"

#include "tests/users/AccountTestFixture.h"
#include "users/Accounts.h"

namespace velmar {
namespace {

using AccountDialogsTest = testing::AccountTest;

TEST_F(AccountDialogsTest, LoginChecksInOrder) {
    WriteAccounts("Admin=1" + HashOfPw() + "\n");
    struct Case {
        const char* name;
        const char* password;
        std::string_view message;
        bool clearBoxes;
    };
    // Names match in any letter case ("aDMIN" signs in), but passwords do not ("Pw" fails). An
    // empty name is reported before an empty password, even when a password was typed. Only a
    // wrong name or password clears the boxes.
    const Case cases[] = {
        {"", "", kUsernameEmpty, false},        {"", "pw", kUsernameEmpty, false},
        {"Admin", "", kPasswordEmpty, false},   {"Nobody", "pw", kLoginIncorrect, true},
        {"Admin", "Pw", kLoginIncorrect, true}, {"aDMIN", "pw", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        const LoginOutcome outcome = LoginCheck(c.name, c.password);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.clearBoxes, c.clearBoxes);
        // An empty message is the only sign of acceptance, so one table column serves both checks.
        // The digit checked below is the character after '=' in the account line.
        EXPECT_EQ(outcome.accepted, c.message.empty());
        if (outcome.accepted) {
            EXPECT_EQ(outcome.levelDigit, '1');
        }
    }
}

TEST_F(AccountDialogsTest, MissingAccountFile) {
    // With no account file at all, sign-in gives the same message as a wrong password.
    EXPECT_EQ(LoginCheck("Admin", "pw").message, kLoginIncorrect);
}

// An account file that is there but cannot be read is named, not taken for a wrong password;
// the boxes keep what was typed, since retyping it cannot help.
TEST_F(AccountDialogsTest, UnreadableAccountFileIsNamedAtSignIn) {
    // A directory in the account file's place exists but cannot be read as a file.
    std::filesystem::create_directory(AccountFile());
    const LoginOutcome outcome = LoginCheck("Admin", "pw");
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(
        outcome.message.starts_with("The account file could not be read, so nobody can sign in:\n"))
        << outcome.message;
    EXPECT_NE(outcome.message.find(AccountFile().string()), std::string::npos) << outcome.message;
    EXPECT_FALSE(outcome.clearBoxes);
    // Empty boxes are still told first.
    EXPECT_EQ(LoginCheck("", "pw").message, kUsernameEmpty);
}

TEST_F(AccountDialogsTest, AddUserChecksInOrder) {
    // "Ghost=" is a line with an empty value. It still counts in ListAccounts but does not block
    // adding "ghost" later.
    WriteAccounts("Admin=1x\nGhost=\n");
    struct Case {
        const char* name;
        const char* password;
        std::string_view message;
        bool resetFields;
    };
    // The order is: empty name, then an existing name in any case, then empty password, then a
    // name that cannot be stored (one holding '=' or only a space). Only the existing-name case
    // resets the fields.
    const Case cases[] = {
        {"", "", kUsernameEmpty, false},
        {"ADMIN", "", kUsernameExists, true}, // the name is checked before the password
        {"admin", "x", kUsernameExists, true},
        {"New", "", kPasswordEmpty, false},
        {"a=b", "x", kUsernameNotStorable, false},
        {" ", "x", kUsernameNotStorable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        const AddUserOutcome outcome = AddUserCheck(c.name, c.password, 1);
        EXPECT_FALSE(outcome.accepted);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.resetFields, c.resetFields);
    }
    EXPECT_EQ(ListAccounts().size(), 2u) << "nothing written";

    const AddUserOutcome added = AddUserCheck("ghost", "pw", 2);
    EXPECT_TRUE(added.accepted);
    EXPECT_TRUE(added.message.empty());
    EXPECT_TRUE(added.writeError.empty());
    // After the add, "Ghost" signs in with level digit '2', taken from the level index 2 passed to
    // AddUserCheck.
    EXPECT_EQ(LoginCheck("Ghost", "pw").levelDigit, '2');
}

TEST_F(AccountDialogsTest, AddUserLevelFromTheList) {
    // A level index of -1, with nothing picked in the list, is stored as digit '0'.
    const AddUserOutcome outcome = AddUserCheck("Nobody Selected", "pw", -1);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(ReadAccount("Nobody Selected").front(), '0');
}

TEST_F(AccountDialogsTest, EditUser) {
    WriteAccounts("Fab=2" + HashOfPw() + "\n");
    const EditUserOutcome empty = EditUserCheck("Fab", "", 0);
    EXPECT_FALSE(empty.accepted);
    EXPECT_EQ(empty.message, kPasswordEmpty);

    // The dialog opens with the account's level; OK with it untouched keeps Factory.
    const int shownLevel = LevelIndexOfValue(ReadAccount("Fab"));
    EXPECT_EQ(shownLevel, 2);
    const EditUserOutcome edited = EditUserCheck("Fab", "fresh", shownLevel);
    EXPECT_TRUE(edited.accepted);
    EXPECT_EQ(LoginCheck("fab", "fresh").levelDigit, '2');
    EXPECT_FALSE(LoginCheck("Fab", "pw").accepted);
}

TEST_F(AccountDialogsTest, DeleteDecisions) {
    struct Case {
        std::optional<std::string_view> marked;
        std::string_view signedIn;
        DeleteDecision decision;
    };
    // Refusal compares names in any case, and only whole names. "Admins" is not taken for the
    // signed-in "Admin", so it is asked about.
    const Case cases[] = {
        {std::nullopt, "Admin", DeleteDecision::Nothing},
        {"Admin", "Admin", DeleteDecision::Refuse},
        {"Admin", "ADMIN", DeleteDecision::Refuse}, // signed in with other letter case
        {"Bob", "Admin", DeleteDecision::AskToConfirm},
        {"Admins", "Admin", DeleteDecision::AskToConfirm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marked.value_or("<none>")) + " / " + std::string(c.signedIn));
        EXPECT_EQ(DeleteUserCheck(c.marked, c.signedIn), c.decision);
    }
}

TEST_F(AccountDialogsTest, ChangePasswordChecksInOrder) {
    WriteAccounts("Fab=2" + HashOfPw() + "\n");
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* confirmation;
        std::string_view message;
        bool clearOld, clearNew, clearConfirm;
    };
    // An empty confirmation reports the passwords differ but clears nothing. A wrong old password
    // is reported before a mismatch and clears all three boxes. A confirmation differing only in
    // case clears the new and confirm boxes.
    const Case cases[] = {
        {"", "", "", kOldPasswordEmpty, false, false, false},
        {"pw", "", "", kNewPasswordEmpty, false, false, false},
        {"pw", "next", "", kPasswordsDiffer, false, false, false},
        {"PW", "next", "nexx", kOldPasswordIncorrect, true, true, true}, // old before equality
        {"pw", "next", "nexT", kPasswordsDiffer, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldPassword) + "/" + c.newPassword + "/" + c.confirmation);
        const ChangePasswordOutcome outcome =
            ChangePasswordCheck("Fab", c.oldPassword, c.newPassword, c.confirmation);
        EXPECT_FALSE(outcome.accepted);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.clearOld, c.clearOld);
        EXPECT_EQ(outcome.clearNew, c.clearNew);
        EXPECT_EQ(outcome.clearConfirm, c.clearConfirm);
    }
    const ChangePasswordOutcome done = ChangePasswordCheck("FAB", "pw", "next", "next");
    EXPECT_TRUE(done.accepted);
    EXPECT_TRUE(done.writeError.empty());
    EXPECT_EQ(LoginCheck("Fab", "next").levelDigit, '2');

    // An account that is not in the file is reported as a wrong old password.
    EXPECT_EQ(ChangePasswordCheck("Deleted", "pw", "a", "a").message, kOldPasswordIncorrect);
}

} // namespace
} // namespace velmar
