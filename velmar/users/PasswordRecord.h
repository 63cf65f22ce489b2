#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmar {

// The password part of an account record: either an argon2id hash in the standard encoded
// form "$argon2id$v=19$m=...,t=...,p=...$<salt>$<hash>", or, in files written before
// hashing, the password text itself.

// A new record for password with a fresh random salt; nothing when hashing fails (no memory).
std::optional<std::string> HashPassword(std::string_view password);

// Whether record has the complete hashed form. A record of that form is never compared as
// text, so the stored hash itself can never be typed in as the password.
bool IsHashedRecord(std::string_view record);

// Whether password matches record: a hashed record is verified with its own salt and
// parameters, any other record is compared character for character. An empty password
// never matches, and an empty record matches nothing.
bool PasswordMatches(std::string_view record, std::string_view password);

// A random password of length letters and digits (no look-alikes such as 0/O and 1/l).
std::string RandomPassword(size_t length);

} // namespace velmar
