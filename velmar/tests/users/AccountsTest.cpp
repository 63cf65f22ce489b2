/*
 * Tests the account store through its public functions, with each test using a fresh temporary
 * settings folder. Each test writes the account file directly or through the create and update
 * calls, then checks sign-ins, listings, the raw file bytes and the file mode. A stored value is a
 * level digit followed by a password record, which is either a hash from HashPassword or plain
 * text from older files; CheckLogin returns that digit or nullopt. Names match regardless of
 * letter case and outer spaces but keep the spelling they were stored with. Two tests reach
 * failure paths: a write stopped by a file size limit, and a read-only file seen from an
 * unprivileged process.
 */
#include "users/Accounts.h"

#include "tests/app/Unprivileged.h"
#include "tests/users/AccountTestFixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace velmar {
namespace {

using AccountsTest = testing::AccountTest;

TEST_F(AccountsTest, LevelsAndRecords) {
    const std::string& hash = HashOfPw();
    // The digit sits directly before the record, so "Admin=1" + hash is level '1'. Odd carries the
    // digit 7, which has no name, and Ghost has an empty value and therefore no record at all.
    WriteAccounts("Admin=1" + hash + "\nFab=2" + hash + "\nUsr=0" + hash + "\nOdd=7" + hash +
                  "\nGhost=\n");
    struct Case {
        const char* name;
        const char* password;
        std::optional<char> level;
    };
    // Letter case and surrounding spaces in the name are ignored, but the password must match
    // exactly. An empty password never signs in, not even against Ghost's empty value, and an
    // empty or unknown name gives nullopt.
    const Case cases[] = {
        {"Admin", "pw", '1'}, {"Fab", "pw", '2'},     {"Usr", "pw", '0'},   {"Odd", "pw", '7'},
        {"ADMIN", "pw", '1'}, {" admin ", "pw", '1'}, {"Admin", "PW", {}},  {"Admin", "", {}},
        {"Ghost", "", {}},    {"Ghost", "pw", {}},    {"Nobody", "pw", {}}, {"", "pw", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        EXPECT_EQ(CheckLogin(c.name, c.password), c.level);
    }
}

TEST_F(AccountsTest, PlainRecordOfAnOlderFile) {
    // "0Secret" parses as level '0' with the plain record "Secret".
    WriteAccounts("Old=0Secret\n");
    EXPECT_EQ(CheckLogin("Old", "secret"), std::nullopt) << "letter case counts";
    EXPECT_EQ(CheckLogin("Old", "Secret"), '0');
    // The sign-in replaced the plain text by a hash of it.
    const std::string value = ReadAccount("Old");
    // ReadAccount returns the raw value, so the level digit must still come first and only the
    // rest is the record.
    EXPECT_EQ(value.front(), '0');
    EXPECT_TRUE(IsHashedRecord(value.substr(1)));
    EXPECT_EQ(testing::ReadFile(AccountFile()).find("Secret"), std::string::npos);
    // The rewrite after the sign-in leaves the file readable by its owner only.
    EXPECT_EQ(testing::FileMode(AccountFile()), 0600u);
    EXPECT_EQ(CheckLogin("old", "Secret"), '0');
    // The level digit is not part of the password, so typing the whole value "0Secret" fails.
    EXPECT_EQ(CheckLogin("Old", "0Secret"), std::nullopt);
}

TEST_F(AccountsTest, MissingFileHasNoAccounts) {
    EXPECT_EQ(ReadAccount("Admin"), "");
    EXPECT_EQ(CheckLogin("Admin", "pw"), std::nullopt);
    EXPECT_TRUE(ListAccounts().empty());
    EXPECT_FALSE(AnyAccountExists());
    // Deleting from a missing file counts as success.
    EXPECT_TRUE(DeleteAccount("Admin"));
    EXPECT_FALSE(std::filesystem::exists(AccountFile())) << "nothing creates the file by itself";
}

TEST_F(AccountsTest, ListInFileOrder) {
    // Lines starting with ";" and keys with an empty name are skipped, and " Bob " is trimmed to
    // "Bob". Digits other than 1 and 2, and an empty value, are listed as User.
    WriteAccounts("; accounts\nZed=1x\nann=2x\n Bob =0x\nOdd=7x\nGhost=\n=nameless\n");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Zed", "Admin"}, {"ann", "Factory"}, {"Bob", "User"}, {"Odd", "User"}, {"Ghost", "User"}};
    std::vector<std::pair<std::string, std::string>> listed;
    for (const AccountEntry& entry : ListAccounts()) {
        listed.emplace_back(entry.name, entry.levelText);
    }
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(AnyAccountExists());
    WriteAccounts("Ghost=\n");
    EXPECT_FALSE(AnyAccountExists()) << "an empty value is no account";
}

TEST_F(AccountsTest, CreateUpdateDelete) {
    ASSERT_TRUE(CreateAccount("Mixed Case", kLevelFactory, "hunter2"));
    EXPECT_EQ(testing::FileMode(AccountFile()), 0600u);
    const std::string file = testing::ReadFile(AccountFile());
    EXPECT_EQ(file.find("hunter2"), std::string::npos) << "no password in the clear";
    // The line holds the name as typed, then '2' for Factory, then the argon2id record directly
    // after it.
    EXPECT_NE(file.find("[UserPermissLevel]\nMixed Case=2$argon2id$"), std::string::npos) << file;
    EXPECT_EQ(CheckLogin("MIXED CASE", "hunter2"), '2');

    // The name is matched regardless of case, and the level and password are replaced together.
    ASSERT_TRUE(UpdateAccount("mixed case", kLevelAdmin, "new one"));
    EXPECT_EQ(CheckLogin("Mixed Case", "hunter2"), std::nullopt);
    EXPECT_EQ(CheckLogin("Mixed Case", "new one"), '1');
    EXPECT_EQ(ListAccounts().at(0).name, "Mixed Case") << "the name keeps its spelling";

    ASSERT_TRUE(DeleteAccount("MIXED case"));
    EXPECT_EQ(ReadAccount("Mixed Case"), "");
    EXPECT_TRUE(ListAccounts().empty());
}

TEST_F(AccountsTest, EmptyValueGivesWayToANewAccount) {
    // A lowercase "ghost" with an empty value, in a file at mode 0644.
    testing::WriteFile(AccountFile(), "[UserPermissLevel]\nghost=\nAdmin=1x\n");
    ::chmod(AccountFile().c_str(), 0644);
    ASSERT_TRUE(CreateAccount("Ghost", kLevelUser, "pw"));
    const auto accounts = ListAccounts();
    // Only two entries remain: the empty "ghost" line is gone and the new "Ghost" follows Admin.
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].name, "Admin");
    EXPECT_EQ(accounts[1].name, "Ghost") << "stored as typed now";
    EXPECT_EQ(testing::FileMode(AccountFile()), 0600u) << "a readable account file is closed";
}

TEST_F(AccountsTest, ChangeOwnPasswordKeepsTheLevel) {
    WriteAccounts("Fab=2" + HashOfPw() + "\n");
    // A wrong old password and an unknown name both fail. After that, "fab" matches Fab and the
    // level stays '2'.
    EXPECT_FALSE(ChangeOwnPassword("Fab", "wrong", "next"));
    EXPECT_FALSE(ChangeOwnPassword("Nobody", "pw", "next"));
    ASSERT_TRUE(ChangeOwnPassword("fab", "pw", "next"));
    EXPECT_EQ(CheckLogin("Fab", "next"), '2');
    EXPECT_EQ(CheckLogin("Fab", "pw"), std::nullopt);
}

TEST_F(AccountsTest, NamesThatCannotBeKeys) {
    // "x=1" would be written as the line "x=1=0..." and read back as account "x" at level 1.
    for (const std::string name : {"x=1", "a\nb", ";c", "[Other]", "", "  ", "\xC9mile"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(IsStorableUserName(name));
        EXPECT_FALSE(CreateAccount(name, kLevelUser, "pw", &error));
        EXPECT_FALSE(error.empty());
    }
    // No refused creation leaves a file behind.
    EXPECT_FALSE(std::filesystem::exists(AccountFile()));
}

TEST_F(AccountsTest, LevelHelpers) {
    struct Case {
        std::string value;
        int index;
        std::string_view text;
    };
    // Only the first character decides the level: '1' gives 1 and '2' gives 2. Anything else,
    // including '7', an empty value or a leading 'x', gives index 0 and "User".
    const Case cases[] = {{"1x", 1, "Admin"}, {"2x", 2, "Factory"}, {"0x", 0, "User"},
                          {"7x", 0, "User"},  {"", 0, "User"},      {"x1", 0, "User"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(LevelIndexOfValue(c.value), c.index);
        EXPECT_EQ(LevelText(c.value), c.text);
    }
    EXPECT_EQ(LevelDigitOfIndex(0), '0');
    EXPECT_EQ(LevelDigitOfIndex(1), '1');
    EXPECT_EQ(LevelDigitOfIndex(2), '2');
    // An index outside 0 to 2 maps to the User digit.
    EXPECT_EQ(LevelDigitOfIndex(-1), '0') << "no selection means User";
    EXPECT_EQ(LevelDigitOfIndex(3), '0');
}

// The file size limit stops the write part way, as a full disk would (root included).
TEST_F(AccountsTest, FailedWriteKeepsTheAccounts) {
    WriteAccounts("Admin=1" + HashOfPw() + "\n");
    const std::string before = testing::ReadFile(AccountFile());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, exceeding the limit makes the write fail with an error instead of
    // ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The limit is 16 bytes above the current size, so the new line for Bob with its hash cannot
    // fit and the write stops part way.
    small.rlim_cur = before.size() + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool created = CreateAccount("Bob", kLevelUser, "pw", &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(created);
    EXPECT_NE(error.find("PermissLevel.dll"), std::string::npos) << error;
    // The original bytes survive the failed write unchanged.
    EXPECT_EQ(testing::ReadFile(AccountFile()), before);
    EXPECT_EQ(CheckLogin("Admin", "pw"), '1');
}

// An account file its user may not write stays as it is: a sign-in still works but does not
// upgrade the plain record, and a new account is refused with the file's name.
TEST_F(AccountsTest, ReadOnlyAccountFileIsNotReplaced) {
    // The child runs as another user, so the folder must be open to it.
    testing::OpenToEveryone(dir_.Path());
    WriteAccounts("Old=0Secret\n");
    const std::string before = testing::ReadFile(AccountFile());
    ASSERT_EQ(::chmod(AccountFile().c_str(), 0444), 0);
    // The lambda runs in the unprivileged process, and its returned string comes back as
    // run.output.
    const auto run = testing::RunUnprivileged([] {
        std::string seen = CheckLogin("Old", "Secret") == '0' ? "signed in" : "refused";
        std::string error;
        seen += CreateAccount("Bob", kLevelUser, "pw", &error) ? ", added" : ", not added";
        seen += error.find("PermissLevel.dll") != std::string::npos ? ", named" : ", unnamed";
        seen += DeleteAccount("Old") ? ", deleted" : ", not deleted";
        return seen;
    });
    // Without a way to run unprivileged, the test is skipped with the reason given in the output.
    if (!run.ran) {
        GTEST_SKIP() << run.output;
    }
    EXPECT_EQ(run.output, "signed in, not added, named, not deleted");
    EXPECT_EQ(testing::ReadFile(AccountFile()), before);
    EXPECT_EQ(testing::FileMode(AccountFile()), 0444u);
}

} // namespace
} // namespace velmar
