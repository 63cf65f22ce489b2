// CIniDocument's list of entries against the lookups it must agree with, on random files.
#include "app/IniDocument.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace velmar {
namespace {

// Joins pieces drawn uniformly from the list, so the text mixes case variants, blanks around
// names, quotes, comments, UTF-8 é and É, a byte that is not UTF-8 and both line endings; "=" and
// "\n" appear twice, which doubles their odds.
std::string RandomIni(std::mt19937& random, size_t pieces) {
    static const std::vector<std::string> kPieces = {
        "a", "A",   "b",   " b ",   "\xC3\xA9", "\xC3\x89", "=",  "=",    "\"", "'",   " ",
        ";", "[s]", "[S]", "[ s ]", "[t]",      "\n",       "\n", "\r\n", "v",  "x=1", "\xFF"};
    std::uniform_int_distribution<size_t> pick(0, kPieces.size() - 1);
    std::string text;
    for (size_t i = 0; i < pieces; ++i) {
        text += kPieces[pick(random)];
    }
    return text;
}

// Seed 7 gives every run the same files: rounds 0 to 379 hold 5 to 154 pieces (5 + round % 150),
// and the last 20 hold 5000. Round 0 gets the UTF-8 mark, and rounds such as 11 and 22 get the
// UTF-16 one.
TEST(IniEntries, EachKeyOnceWithTheValueGetGives) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = RandomIni(random, round < 380 ? 5 + round % 150 : 5000);
        if (round % 7 == 0) {
            bytes.insert(0, "\xEF\xBB\xBF");
        } else if (round % 11 == 0) {
            bytes.insert(0, "\xFF\xFE"); // read as UTF-16
        }
        const CIniDocument doc = CIniDocument::Parse(bytes);
        const CIniDocument owned = CIniDocument::ParseOwned(bytes);
        // Parse and ParseOwned must agree on the text they write back before their entries are
        // compared.
        ASSERT_EQ(owned.Serialize(), doc.Serialize()) << bytes;
        for (const std::string section : {"s", "S", "t", "none"}) {
            // The plain way: every key name, the first of equal names, its value by Get.
            std::vector<std::pair<std::string, std::string>> expected;
            for (const std::string& name : doc.KeyNames(section)) {
                bool repeated = false;
                for (const auto& entry : expected) {
                    repeated = repeated || IniNamesEqual(entry.first, name);
                }
                if (!repeated) {
                    expected.emplace_back(name, doc.Get(section, name).value_or("<none>"));
                }
            }
            ASSERT_EQ(doc.Entries(section), expected) << bytes;
            ASSERT_EQ(owned.Entries(section), expected) << bytes;
        }
    }
}

} // namespace
} // namespace velmar
