/*
 * Tests the password record helpers: recognising the argon2id hashed form, hashing with a fresh
 * salt, matching typed passwords against hashed or plain records, refusing records whose cost
 * limits are too high, and generating random passwords.
 */
#include "users/PasswordRecord.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

// A well-formed record with version 19, the three cost parameters, and salt and hash fields.
constexpr const char* kSample =
    "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGg";

TEST(PasswordRecord, HashedForm) {
    struct Case {
        std::string record;
        bool hashed;
    };
    // The hashed form needs the argon2id variant, v=19 and all of m, t and p as decimal numbers
    // without leading zeros. The salt must have no spaces, and the hash field must be present,
    // non-empty and free of "=".
    const Case cases[] = {
        {kSample, true},
        {"secret", false},
        {"", false},
        {"$argon2id$", false},
        {"$argon2i$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA", false},
        {"$argon2id$v=18$m=65536,t=2,p=1$c2FsdA$aGFzaA", false},
        {"$argon2id$v=19$m=65536,t=2$c2FsdA$aGFzaA", false},
        {"$argon2id$v=19$m=065536,t=2,p=1$c2FsdA$aGFzaA", false},
        {"$argon2id$v=19$m=x,t=2,p=1$c2FsdA$aGFzaA", false},
        {"$argon2id$v=19$m=65536,t=2,p=1$c2Fs dA$aGFzaA", false},
        {"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$", false},
        {"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA", false},
        {"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFz=aA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(IsHashedRecord(c.record), c.hashed);
    }
}

TEST(PasswordRecord, HashAndVerify) {
    const auto first = HashPassword("Secret 1");
    const auto second = HashPassword("Secret 1");
    ASSERT_TRUE(first && second);
    // This fixed prefix pins the cost parameters that HashPassword uses.
    EXPECT_TRUE(first->starts_with("$argon2id$v=19$m=65536,t=2,p=1$")) << "interactive limits";
    EXPECT_TRUE(IsHashedRecord(*first));
    // Two hashes of the same text differ, so the salt is not fixed.
    EXPECT_NE(*first, *second) << "a fresh salt each time";
    EXPECT_EQ(first->find("Secret"), std::string::npos);

    struct Case {
        std::string typed;
        bool matches;
    };
    // Matching is exact: a change of case, a trailing space or an empty password fails.
    const Case cases[] = {
        {"Secret 1", true}, {"secret 1", false}, {"Secret 1 ", false},
        {"", false},        {*first, false}, // the stored text itself is no key to the account
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PasswordMatches(*first, c.typed), c.matches);
    }
    EXPECT_TRUE(PasswordMatches(*second, "Secret 1"));
}

TEST(PasswordRecord, PlainRecordsOfOlderFiles) {
    struct Case {
        std::string record;
        std::string typed;
        bool matches;
    };
    // Records not in hashed form are compared as plain text, exactly. An empty record never
    // matches, even an empty password, and "$argon2id$" alone is not the hashed form, so it is
    // compared as plain text.
    const Case cases[] = {
        {"Secret", "Secret", true},
        {"Secret", "secret", false},
        {"Secret", "Secre", false},
        {"Secret", "Secrets", false},
        {"", "x", false},
        {"", "", false},
        {"x", "", false},
        {" pw", " pw", true},
        {"$argon2id$", "$argon2id$", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record + " / " + c.typed);
        EXPECT_EQ(PasswordMatches(c.record, c.typed), c.matches);
    }
}

TEST(PasswordRecord, RecordsAskingTooMuchAreRefusedUnverified) {
    // Verifying these would take gigabytes or very long; the file is outside input.
    const std::string records[] = {
        "$argon2id$v=19$m=4194304,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNo",
        "$argon2id$v=19$m=65536,t=100000,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNo",
        "$argon2id$v=19$m=65536,t=2,p=4$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNo",
        "$argon2id$v=19$m=65536,t=2,p=1$" + std::string(200, 'A') + "$aGFzaA",
    };
    for (const std::string& record : records) {
        SCOPED_TRACE(record);
        EXPECT_TRUE(IsHashedRecord(record));
        EXPECT_FALSE(PasswordMatches(record, record));
        EXPECT_FALSE(PasswordMatches(record, "pw"));
    }
}

TEST(PasswordRecord, RandomPasswords) {
    const std::string a = RandomPassword(16);
    const std::string b = RandomPassword(16);
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find_first_of("0O1lI"), std::string::npos);
}

} // namespace
} // namespace velmar
