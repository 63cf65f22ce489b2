#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar {

// The text of one INI file held in memory, so that a change touches only the lines it must
// and keeps every other line, comment and line ending as it was. The text is kept as one
// string and its lines are found by scanning, so a file of many short or blank lines costs
// no more memory than its size. Lookups follow
// the classic profile-file rules: the first section and the first key whose names match
// without regard to letter case (blanks around names ignored) win.
class CIniDocument {
  public:
    // Decodes the file's bytes: UTF-8 (with or without a byte-order mark), UTF-16 with a
    // byte-order mark, or Windows-1252 when the bytes are not valid UTF-8.
    static CIniDocument Parse(std::string_view bytes);
    // The same, taking over the bytes: UTF-8 text is kept without a copy.
    static CIniDocument ParseOwned(std::string bytes);

    // The value of key in section without surrounding blanks and without one pair of
    // enclosing quotes; nothing when the section or key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Names of the keys of section in file order, duplicates included.
    std::vector<std::string> KeyNames(std::string_view section) const;
    // Each key of section once, in file order, with the value Get gives for it. A key that
    // repeats costs nothing more, however often it repeats.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    // The same keys as places in the text (one offset per key, in file order), for lists too
    // long to copy whole; EntryAt gives the name and value at such a place.
    std::vector<size_t> EntryLines(std::string_view section) const;
    std::pair<std::string_view, std::string_view> EntryAt(size_t line) const;

    // Writes key=value into section, adding the section or key when missing. False (and no
    // change) when a name or the value cannot be held by the file syntax.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line of key in section; true when a line was removed.
    bool Delete(std::string_view section, std::string_view key);

    // The file's bytes as UTF-8, with the original line endings and byte-order mark.
    std::string Serialize() const;

    // Names and values must be valid UTF-8 without line breaks; a key has no "=" and does
    // not start like a section or a comment.
    static bool IsStorableSection(std::string_view section);
    static bool IsStorableKey(std::string_view key);
    static bool IsStorableValue(std::string_view value);

  private:
    // Byte offsets into text_: the section's body runs from the line after its header to
    // the start of the next section header (or the end of the text).
    struct Range {
        size_t body;
        size_t end;
    };
    std::optional<Range> FindSection(std::string_view section) const;
    void DetectLineEnd();
    // Adds a line (without its line feed) at offset, which is the start of a line or the end.
    void InsertLine(size_t offset, std::string_view line);

    // Decoded UTF-8, lines ending in LF (a CR before it stays in the line) or in a CR alone.
    std::string text_;
    std::string eol_ = "\n";
    bool utf8Bom_ = false;
};

// Compares two names the way the profile functions do: blanks at both ends ignored, letter
// case ignored (Unicode simple case folding).
bool IniNamesEqual(std::string_view a, std::string_view b);

} // namespace velmar
