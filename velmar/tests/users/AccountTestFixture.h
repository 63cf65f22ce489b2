#pragma once

#include "tests/app/TempDir.h"
#include "users/PasswordRecord.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velmar::testing {

// Points the settings folder at a fresh temporary folder for each test.
class AccountTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("VELMAR_CONFIG_DIR", dir_.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("VELMAR_CONFIG_DIR"); }

    std::filesystem::path AccountFile() const { return dir_ / "PermissLevel.dll"; }
    void WriteAccounts(const std::string& lines) {
        WriteFile(AccountFile(), "[UserPermissLevel]\n" + lines);
    }
    // One hash of "pw" shared by every test: hashing is slow on purpose.
    static const std::string& HashOfPw() {
        static const std::string hash = HashPassword("pw").value_or("");
        return hash;
    }

    TempDir dir_;
};

} // namespace velmar::testing
