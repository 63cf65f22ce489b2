/*
 * Creates, parses and checks account password records with libsodium. HashPassword writes an
 * argon2id encoded string at interactive cost. PasswordMatches first runs the record through
 * ParseHashedRecord, which accepts only the exact encoded layout and extracts memory, passes and
 * lanes. A hashed record is verified only within the limits below; any other record is compared as
 * plain text. Every path that uses libsodium first goes through SodiumReady.
 */
#include "users/PasswordRecord.h"

#include <charconv>
#include <sodium.h>

namespace velmar {

namespace {

// Limits on what a stored record may ask of the verifier: the file comes from outside, and a
// record demanding gigabytes or minutes must not stall sign-in.
constexpr unsigned long long kMaxMemoryKiB = 1024 * 1024;
// kMaxMemoryKiB is 1024 * 1024 KiB, that is 1 GiB.
constexpr unsigned long long kMaxPasses = 16;

bool SodiumReady() {
    // The local static runs sodium_init once, and later calls reuse its result, including a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Empty text and '=' padding are both rejected.
bool IsBase64(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Consumes prefix then a decimal number, advancing text past the digits. A leading zero fails, so
// "m=065536" and "t=0" are both refused and each parameter is at least 1.
bool TakeNumber(std::string_view& text, std::string_view prefix, unsigned long long& value) {
    if (!text.starts_with(prefix)) {
        return false;
    }
    text.remove_prefix(prefix.size());
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // front() is reached only after a successful parse, so text is non-empty there.
    if (error != std::errc() || end == text.data() || text.front() == '0') {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

struct HashParameters {
    unsigned long long memoryKiB = 0;
    unsigned long long passes = 0;
    unsigned long long lanes = 0;
};

// "$argon2id$v=19$m=65536,t=2,p=1$AAAA$BBBB" yields {65536, 2, 1}.
std::optional<HashParameters> ParseHashedRecord(std::string_view record) {
    constexpr std::string_view kPrefix = "$argon2id$v=19$";
    if (!record.starts_with(kPrefix)) {
        return std::nullopt;
    }
    record.remove_prefix(kPrefix.size());
    HashParameters params;
    if (!TakeNumber(record, "m=", params.memoryKiB) || !TakeNumber(record, ",t=", params.passes) ||
        !TakeNumber(record, ",p=", params.lanes) || !record.starts_with('$')) {
        return std::nullopt;
    }
    record.remove_prefix(1);
    // The part after split must be base64, which has no '$', so exactly two segments follow the
    // parameters.
    const size_t split = record.find('$');
    if (split == std::string_view::npos || !IsBase64(record.substr(0, split)) ||
        !IsBase64(record.substr(split + 1))) {
        return std::nullopt;
    }
    return params;
}

} // namespace

std::optional<std::string> HashPassword(std::string_view password) {
    if (!SodiumReady()) {
        return std::nullopt;
    }
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(out);
}

bool IsHashedRecord(std::string_view record) {
    return ParseHashedRecord(record).has_value();
}

bool PasswordMatches(std::string_view record, std::string_view password) {
    if (password.empty() || record.empty()) {
        return false;
    }
    if (const auto params = ParseHashedRecord(record)) {
        // The length check leaves room for the terminator in a STRBYTES buffer. Only single-lane
        // records are verified.
        if (record.size() >= crypto_pwhash_STRBYTES || params->memoryKiB > kMaxMemoryKiB ||
            params->passes > kMaxPasses || params->lanes != 1 || !SodiumReady()) {
            return false;
        }
        const std::string stored(record); // the verifier wants a terminated string
        return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
    }
    // The lengths are checked first because sodium_memcmp compares equal-sized buffers, in time
    // independent of their content.
    return record.size() == password.size() &&
           sodium_memcmp(record.data(), password.data(), record.size()) == 0;
}

std::string RandomPassword(size_t length) {
    // The alphabet has 57 characters, and randombytes_uniform picks an unbiased index below 57.
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::string password;
    if (!SodiumReady()) {
        // This returns an empty string when libsodium cannot start.
        return password;
    }
    for (size_t i = 0; i < length; ++i) {
        password += kAlphabet[randombytes_uniform(static_cast<uint32_t>(kAlphabet.size()))];
    }
    return password;
}

} // namespace velmar
