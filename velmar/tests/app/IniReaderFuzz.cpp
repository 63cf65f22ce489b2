#include "app/IniDocument.h"
#include "users/PasswordRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

// Parses any bytes as a settings file (and account records in it), then checks that a write and a
// delete change only their own key and survive a round trip through the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using velmar::CIniDocument;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string_view section : {"S", "UserPermissLevel"}) {
        CIniDocument doc = CIniDocument::Parse(bytes);
        const auto names = doc.KeyNames(section);
        std::vector<std::optional<std::string>> before;
        for (const auto& name : names) {
            before.push_back(doc.Get(section, name));
            Check(before.back().has_value());
            // Account values: the record after the level digit is parsed, never verified here.
            if (before.back()->size() > 1) {
                velmar::IsHashedRecord(std::string_view(*before.back()).substr(1));
            }
        }
        // Entries: each name once, at its first line, with the value Get gives.
        const auto entries = doc.Entries(section);
        Check(entries.size() <= names.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            Check(doc.Get(section, entries[i].first) == entries[i].second);
            for (size_t j = 0; j < i; ++j) {
                Check(!velmar::IniNamesEqual(entries[i].first, entries[j].first));
            }
        }
        for (const auto& name : names) {
            bool listed = false;
            for (const auto& entry : entries) {
                listed = listed || velmar::IniNamesEqual(entry.first, name);
            }
            Check(listed);
        }
        Check(doc.Set(section, "k", "v x"));
        CIniDocument written = CIniDocument::Parse(doc.Serialize());
        Check(written.Get(section, "K") == std::optional<std::string>("v x"));
        for (size_t i = 0; i < names.size(); ++i) {
            if (!velmar::IniNamesEqual(names[i], "k")) {
                Check(written.Get(section, names[i]) == before[i]);
            }
        }
        Check(written.Delete(section, "k"));
        CIniDocument deleted = CIniDocument::Parse(written.Serialize());
        Check(!deleted.Get(section, "k").has_value());
    }
    return 0;
}
