// The compact INI stores against plain models of their rules (a string per line, names folded
// into maps), on random files full of repeats, case variants, blanks and odd lines.
#include "support/ConfigUtils.h"
#include "support/FastIniUtils.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace lumora;

namespace {

// Random text from pieces that matter to the rules.
std::string RandomIni(std::mt19937& random, std::size_t pieces) {
    // Repeated entries ("=", "\n") make those pieces likelier; line endings, blanks, ';', brackets
    // and case variants are the inputs the stores' rules treat specially.
    static const std::vector<std::string> kPieces = {
        "a",  "A",  "b",  "B",  "\xC3\xA9", "\xC3\x89", "k1",   "K1",  "=",    "=",
        "=",  " ",  "\t", ";",  "[",        "]",        "[s]",  "[S]", "[t]",  "\r\n",
        "\n", "\r", "\n", "\n", "\"",       "v",        "\xFF", "x=y", "[ s ]"};
    std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i)
        text += kPieces[pick(random)];
    return text;
}

// Mostly short files; the last rounds long ones, whose sections outgrow the first allocations.
std::size_t Pieces(int round) {
    // Rounds 0 to 279 give 5 + round % 120 pieces, so 5 to 124 (round 130 gives 15); every later
    // round gives 6000.
    return round < 280 ? 5 + static_cast<std::size_t>(round) % 120 : 6000;
}

// Includes the empty name and names with outer blanks, besides case variants, to probe lookups.
std::vector<std::string> Names() {
    return {"", "a", "A", "b", "B", "k1", "K1", "\xC3\xA9", "\xC3\x89", " a", "a ", "x", "s", "t"};
}

// TMemIniFile's rules with a string per line.
class MemModel {
  public:
    // current is -1 until the first header, so lines before any section are dropped.
    void SetText(const std::string& text) {
        sections_.clear();
        int current = -1;
        ForEachLine(text, [&](std::string_view raw) { Parse(current, raw); });
    }
    // Writes into the last section of that name, or a new one appended at the end; Add then
    // replaces any key that matches by SameText.
    void Write(std::string_view section, std::string_view key, std::string_view value) {
        int at = Find(section);
        if (at < 0) {
            sections_.push_back({std::string(section), {}});
            at = static_cast<int>(sections_.size()) - 1;
        }
        Add(sections_[static_cast<std::size_t>(at)].second,
            std::string(key) + "=" + std::string(value));
    }
    // Removes every line whose text before the first '=' equals key by SameText; lines without '='
    // are never removed.
    void Delete(std::string_view section, std::string_view key) {
        const int at = Find(section);
        if (at >= 0)
            std::erase_if(sections_[static_cast<std::size_t>(at)].second,
                          [&](const std::string& line) {
                              const auto eq = line.find('=');
                              return eq != std::string::npos && SameText(line.substr(0, eq), key);
                          });
    }
    // Every section matching the name is removed, not just the one Find returns.
    void Erase(std::string_view section) {
        std::erase_if(sections_, [&](const auto& s) { return SameText(s.first, section); });
    }
    std::string Read(std::string_view section, std::string_view key) const {
        const int at = Find(section);
        if (at < 0)
            return "<none>";
        for (const auto& line : sections_[static_cast<std::size_t>(at)].second)
            if (const auto eq = line.find('=');
                eq != std::string::npos && FoldCase(line.substr(0, eq)) == FoldCase(key))
                return line.substr(eq + 1);
        return "<none>";
    }
    // Each section is emitted as a header, its lines and one empty line, so an empty section still
    // appears.
    TStrings Strings() const {
        TStrings lines;
        for (const auto& [name, body] : sections_) {
            lines.push_back("[" + name + "]");
            lines.insert(lines.end(), body.begin(), body.end());
            lines.emplace_back();
        }
        return lines;
    }

  private:
    // The search runs from the end, so the latest section with that name is the one found.
    int Find(std::string_view name) const {
        for (std::size_t i = sections_.size(); i-- > 0;)
            if (SameText(sections_[i].first, name))
                return static_cast<int>(i);
        return -1;
    }
    // A line with '=' replaces the first line whose name matches by SameText and takes the new
    // spelling: {"a=1"} plus "A=2" gives {"A=2"}. A line without '=' is added only if no identical
    // line exists.
    static void Add(TStrings& lines, std::string line) {
        const auto eq = line.find('=');
        for (auto& old : lines) {
            const auto oldEq = old.find('=');
            if (eq == std::string::npos ? old == line
                                        : oldEq != std::string::npos &&
                                              SameText(old.substr(0, oldEq), line.substr(0, eq))) {
                if (eq != std::string::npos)
                    old = std::move(line);
                return;
            }
        }
        lines.push_back(std::move(line));
    }
    // Lines are trimmed first, so an indented ';' or header is still recognised.
    void Parse(int& current, std::string_view raw) {
        const std::string_view line = TrimBlanks(raw);
        if (line.empty() || line.front() == ';')
            return;
        // "[]" gives a section with the empty name. A repeated header clears the earlier section
        // and respells it: "[s] a=1 [S] b=2" yields one section "S" holding only "b=2".
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = TrimBlanks(line.substr(1, line.size() - 2));
            current = Find(name);
            if (current >= 0) {
                sections_[static_cast<std::size_t>(current)] = {std::string(name), {}};
            } else {
                sections_.push_back({std::string(name), {}});
                current = static_cast<int>(sections_.size()) - 1;
            }
            return;
        }
        if (current < 0)
            return;
        // Name and value are trimmed separately around the first '='; a line with no '=' is stored
        // whole.
        const auto eq = line.find('=');
        Add(sections_[static_cast<std::size_t>(current)].second,
            eq == std::string_view::npos ? std::string(line)
                                         : std::string(TrimBlanks(line.substr(0, eq))) + "=" +
                                               std::string(TrimBlanks(line.substr(eq + 1))));
    }

    // Sections in file order, each paired with its lines.
    std::vector<std::pair<std::string, TStrings>> sections_;
};

// TFastIniFile's rules: first occurrence wins, names sorted by their folded form.
TStrings FastModel(const std::string& text) {
    // Sections are keyed by folded name, so output follows folded order, and the pair keeps the
    // first header's spelling. seen holds every folded name met, so a later header with the same
    // name switches reading off.
    std::map<std::string, std::pair<std::string, std::map<std::string, std::string>>> sections;
    std::set<std::string> seen;
    std::map<std::string, std::string>* current = nullptr;
    // Unlike MemModel, lines are not trimmed before the checks, so " [s]" is read as a key line
    // rather than a header.
    ForEachLine(text, [&](std::string_view line) {
        if (line.empty() || line.front() == ';')
            return;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = line.substr(1, line.size() - 2);
            const std::string folded = FoldCase(name);
            if (!seen.insert(folded).second) {
                current = nullptr;
                return;
            }
            auto& section = sections[folded];
            section.first = name;
            current = &section.second;
            return;
        }
        if (current == nullptr)
            return;
        const auto eq = line.find('=');
        // With no '=', the untrimmed whole line is the name and the value is empty, giving output
        // "name=".
        const std::string_view name =
            eq == std::string_view::npos ? line : TrimBlanks(line.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : TrimBlanks(line.substr(eq + 1));
        // The folded name leads the map key, the original name follows for the output.
        const std::string folded = FoldCase(name);
        // Only the folded part before '\x01' is compared, so the first spelling and value of a
        // name are kept and later ones are ignored.
        const auto found = std::find_if(current->begin(), current->end(), [&](const auto& item) {
            return item.first.substr(0, item.first.find('\x01')) == folded;
        });
        if (found == current->end())
            current->emplace(folded + '\x01' + std::string(name), std::string(value));
    });
    TStrings lines;
    for (const auto& [folded, section] : sections) {
        // Sections with no keys are left out, and no blank lines separate sections, unlike
        // MemModel.
        if (section.second.empty())
            continue;
        lines.push_back("[" + section.first + "]");
        for (const auto& [key, value] : section.second)
            lines.push_back(key.substr(key.find('\x01') + 1) + "=" + value);
    }
    return lines;
}

TEST(IniDifferential, FoldedCompareAndHashFollowFoldCase) {
    // Latin-1, Latin Extended-A, Greek and Cyrillic letters, invalid bytes and prefixes.
    const std::vector<std::string> parts = {"",         "a",        "A",        "Z",
                                            "\xC3\xA9", "\xC3\x89", "\xC4\x80", "\xC4\x81",
                                            "\xCE\x91", "\xCE\xB1", "\xD0\x96", "\xD0\xB6",
                                            "\xFF",     "\xC3",     "~",        "\x01"};
    // A fixed seed makes any failing pair reproducible.
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    const auto make = [&] {
        return parts[pick(random)] + parts[pick(random)] + parts[pick(random)];
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = make();
        const std::string b = make();
        // std::string::compare guarantees only the sign of its result, so only the sign is
        // checked; equal folded strings must also hash equally.
        const int expected = FoldCase(a).compare(FoldCase(b));
        const int order = CompareFolded(a, b);
        ASSERT_EQ(order < 0, expected < 0) << a << " / " << b;
        ASSERT_EQ(order == 0, expected == 0) << a << " / " << b;
        if (expected == 0) {
            ASSERT_EQ(FoldedHash(a), FoldedHash(b)) << a << " / " << b;
        }
    }
}

TEST(IniDifferential, MemIniFileFollowsTheModel) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> operation(0, 2);
    const auto names = Names();
    std::uniform_int_distribution<std::size_t> pickName(0, names.size() - 1);
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomIni(random, Pieces(round));
        TMemIniFile file;
        MemModel model;
        file.SetText(text);
        // The file is given raw bytes, while the model gets the decoded text.
        model.SetText(DecodeFileText(text)); // the model takes text, the file bytes
        ASSERT_EQ(file.GetStrings(), model.Strings()) << "file: " << text;
        // All 14 × 14 section/key pairs are read, including the empty and blank-padded names.
        for (const auto& section : names)
            for (const auto& key : names)
                ASSERT_EQ(file.ReadString(section, key, "<none>"), model.Read(section, key))
                    << "file: " << text << "\nsection " << section << " key " << key;
        for (int step = 0; step < 8; ++step) {
            const std::string& section = names[pickName(random)];
            const std::string& key = names[pickName(random)];
            switch (operation(random)) {
            case 0:
                file.WriteString(section, key + (step % 3 == 0 ? "=in key" : ""), "w");
                model.Write(section, key + (step % 3 == 0 ? "=in key" : ""), "w");
                break;
            case 1:
                file.DeleteKey(section, key);
                model.Delete(section, key);
                break;
            default:
                file.EraseSection(section);
                model.Erase(section);
                break;
            }
            ASSERT_EQ(file.GetStrings(), model.Strings()) << "file: " << text;
            ASSERT_EQ(file.ReadString(section, key, "<none>"), model.Read(section, key));
        }
        // SetStrings takes lines undecoded, so this model gets the raw text instead of
        // DecodeFileText's output.
        TMemIniFile fromLines;
        fromLines.SetStrings(SplitLines(text));
        MemModel again;
        again.SetText(text);
        ASSERT_EQ(fromLines.GetStrings(), again.Strings()) << "file: " << text;
    }
}

TEST(IniDifferential, FastIniFileFollowsTheModel) {
    std::mt19937 random(1612);
    const auto names = Names();
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomIni(random, Pieces(round));
        TFastIniFile file;
        file.SetText(text);
        ASSERT_EQ(file.GetStrings(), FastModel(DecodeFileText(text))) << "file: " << text;
        TFastIniFile fromLines;
        fromLines.SetStrings(SplitLines(text)); // lines are taken as they are, not decoded
        ASSERT_EQ(fromLines.GetStrings(), FastModel(text)) << "file: " << text;
        // Writes after loading: a new name is added in its place, a known one keeps its value.
        for (const auto& key : names) {
            // Only names equal to their trimmed form are written here.
            if (TrimBlanks(key) != key)
                continue;
            const std::string before = file.ReadString("s", key, "<none>");
            file.WriteString("s", key, "w");
            // Reading through "S" checks that section lookup ignores case. An existing value must
            // survive the write; an absent one must read back as "w".
            ASSERT_EQ(file.ReadString("S", key, "<none>"), before == "<none>" ? "w" : before)
                << "file: " << text << "\nkey " << key;
        }
        TStrings written = file.GetStrings();
        // The comparator is false whenever either line is a header, so headers never break the
        // order; only adjacent key lines in one section must ascend by CompareText of their names.
        ASSERT_TRUE(std::is_sorted(written.begin(), written.end(),
                                   [](const auto& a, const auto& b) {
                                       return a.front() != '[' && b.front() != '[' &&
                                              CompareText(a.substr(0, a.find('=')),
                                                          b.substr(0, b.find('='))) < 0;
                                   }))
            << "file: " << text;
        // Every name is deleted, including ones never written, and none may remain afterwards.
        for (const auto& key : names) {
            file.DeleteKey("s", key);
            ASSERT_FALSE(file.ValueExists("s", key)) << "file: " << text << "\nkey " << key;
        }
    }
}

TEST(IniDifferential, LongSectionsOfRepeatedNames) {
    // One long section of few names in many spellings, so that the stores' lists grow and
    // drop repeats many times while a file loads.
    std::mt19937 random(42);
    const std::vector<std::string> stems = {"a", "A", "\xC3\xA9", "\xC3\x89", "k", "K", ""};
    std::uniform_int_distribution<std::size_t> stem(0, stems.size() - 1);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int round = 0; round < 6; ++round) {
        // Even rounds use LF and a single header. Odd rounds use CRLF and repeat the header in
        // another case, so the fast store keeps only "x=1" while the Mem model's section is
        // replaced by the later lines.
        std::string text = round % 2 == 0 ? "[s]\n" : "[s]\r\nx=1\r\n[S]\r\n";
        for (int line = 0; line < 4000; ++line) {
            // The number is digit × (round + 1); round 2 with digit 7 gives "21". The empty stem
            // gives bare numbers, and about 8 lines in 10 get a value.
            text += stems[stem(random)] + std::to_string(digit(random) * (round + 1));
            if (digit(random) < 8)
                text += " = " + std::to_string(line);
            text += round % 2 == 0 ? "\n" : "\r\n";
        }
        // The text goes to both stores and models as is, without DecodeFileText.
        TFastIniFile fast;
        fast.SetText(text);
        ASSERT_EQ(fast.GetStrings(), FastModel(text)) << "round " << round;
        TMemIniFile mem;
        MemModel model;
        mem.SetText(text);
        model.SetText(text);
        ASSERT_EQ(mem.GetStrings(), model.Strings()) << "round " << round;
    }
}

TEST(IniDifferential, ManySectionsFollowTheModel) {
    // Hundreds of sections, repeated in other spellings, some empty, some erased again.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> number(0, 299);
    std::uniform_int_distribution<int> coin(0, 3);
    std::string text;
    for (int i = 0; i < 1500; ++i) {
        // 1500 headers over 300 numbers, so most names repeat, about one in four spelled with "S".
        text += (coin(random) == 0 ? "[S" : "[s") + std::to_string(number(random)) + "]\n";
        // About three headers in four get a key line; the rest stay empty sections.
        if (coin(random) != 0)
            text += "k" + std::to_string(number(random)) + "=" + std::to_string(i) + "\n";
    }
    TFastIniFile fast;
    fast.SetText(text);
    ASSERT_EQ(fast.GetStrings(), FastModel(text));
    TMemIniFile file;
    MemModel model;
    file.SetText(text);
    model.SetText(text);
    ASSERT_EQ(file.GetStrings(), model.Strings());
    TStrings sections;
    file.ReadSections(sections);
    TStrings fastSections;
    fast.ReadSections(fastSections);
    // Only the counts are compared: both stores must list each section name once, including empty
    // ones.
    EXPECT_EQ(fastSections.size(), sections.size()) << "each name once, empty sections too";
    for (int i = 0; i < 300; ++i) {
        // Upper-case section and key names reach the lower-case ones from the text only through
        // case-insensitive lookup.
        const std::string section = "S" + std::to_string(number(random));
        const std::string key = "K" + std::to_string(number(random));
        // About one step in four erases a section; the others write a key, after which both stores
        // must read the same value.
        if (coin(random) == 0) {
            file.EraseSection(section);
            model.Erase(section);
        } else {
            file.WriteString(section, key, "w");
            model.Write(section, key, "w");
        }
        ASSERT_EQ(file.ReadString(section, key, "<none>"), model.Read(section, key));
    }
    ASSERT_EQ(file.GetStrings(), model.Strings());
}

} // namespace
