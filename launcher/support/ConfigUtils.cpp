/*
 * Keeps the launcher's settings in INI text, read and written by section and key, with names
 * compared without regard to letter case. TMemIniFile loads the whole file into one string,
 * indexes sections and lines by offset in hash tables, and writes the file back only in
 * UpdateFile. TIniFileEx reads the file again on every call and rewrites it for every change,
 * editing its text by line number. TAppIni picks one of them, or an INI file under the
 * configuration folder in place of the registry, opens it on first use, turns failures into
 * defaults or false, and flushes it on Close. SplitDelimited turns a comma list into CR LF
 * separated lines.
 */
#include "support/ConfigUtils.h"

#include "support/TextUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>

namespace lumora {

namespace {

// INI files are small; anything larger is treated as unreadable.
constexpr std::size_t kMaxIniFileBytes = 64u << 20;
// The profile read returns at most this many characters.
constexpr std::size_t kProfileBufferChars = 65536;

// Every line, the last included, gets a CR LF ending, so the lines a and b give "a\r\nb\r\n".
std::string JoinLines(const TStrings& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The file's text, empty when it is missing; nullopt when it is there but cannot be read, so
// that a writer does not replace it.
std::optional<std::string> TryLoadIniText(const std::string& fileName) {
    // No file name means nothing to load, which a writer treats as an empty file.
    if (fileName.empty())
        return std::string();
    if (const auto bytes = ReadFileBytes(fileName, kMaxIniFileBytes))
        return DecodeFileText(*bytes);
    std::error_code error;
    // A failed read of a file that exists, or whose existence cannot be checked, is reported as
    // nullopt; only a missing file counts as empty.
    if (std::filesystem::exists(fileName, error) || error)
        return std::nullopt;
    return std::string();
}

// The file's text for a read; empty when it is missing or unreadable.
std::string LoadIniText(const std::string& fileName) {
    if (fileName.empty())
        return {};
    const auto bytes = ReadFileBytes(fileName, kMaxIniFileBytes);
    return bytes ? DecodeFileText(*bytes) : std::string();
}

// One line of a profile file as the profile functions see it.
struct ProfileLine {
    // Nothing covers blank lines and lines starting with ';'.
    enum Kind { Nothing, Header, Entry } kind = Nothing;
    std::string_view name; // section name or key
    std::string_view value;
};

ProfileLine ParseProfileLine(std::string_view raw) {
    ProfileLine parsed;
    // Blanks are trimmed first, so indented headers, keys and comments are recognised.
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line.front() == ';')
        return parsed;
    if (line.front() == '[') {
        const auto close = line.find(']');
        parsed.kind = ProfileLine::Header;
        // A header here needs only the opening bracket: without a closing one the name is the rest
        // of the line, so "[Main" names Main.
        parsed.name = TrimBlanks(
            line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
        return parsed;
    }
    // A line without '=' is still an entry, named by the whole line and with an empty value.
    const auto eq = line.find('=');
    parsed.kind = ProfileLine::Entry;
    parsed.name = TrimBlanks(line.substr(0, eq));
    std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : TrimBlanks(line.substr(eq + 1));
    // A value wrapped in matching quotes loses them: x = "a b" gives a b, while a value opening
    // with " and closing with ' keeps both characters.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    parsed.value = value;
    return parsed;
}

// Calls entry(key, value) for the entries of the first section named section, in file order,
// until it returns false. Reads straight from the text: nothing is kept per line.
template <class F>
void ForEachProfileEntry(std::string_view text, std::string_view section, F&& entry) {
    // Only the first section of the name is read: any header seen while Inside ends the walk, even
    // one with the same name.
    enum { Before, Inside, Done } state = Before;
    ForEachLine(text, [&](std::string_view raw) {
        if (state == Done)
            return;
        const ProfileLine line = ParseProfileLine(raw);
        if (line.kind == ProfileLine::Header) {
            if (state == Inside)
                state = Done;
            else if (SameText(line.name, section))
                state = Inside;
        } else if (line.kind == ProfileLine::Entry && state == Inside) {
            if (!entry(line.name, line.value))
                state = Done;
        }
    });
}

bool ParseHex(std::string_view digits, std::uint32_t& value) {
    if (digits.empty())
        return false;
    // The digits are summed in 64 bits so the check after each one catches values past 32 bits:
    // "FFFFFFFF" passes, "100000000" fails, and leading zeros are accepted.
    std::uint64_t acc = 0;
    for (const char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        acc = acc * 16 + static_cast<std::uint64_t>(digit);
        if (acc > 0xFFFFFFFFull)
            return false;
    }
    value = static_cast<std::uint32_t>(acc);
    return true;
}

// Drops the last character of text, a whole UTF-8 sequence when it ends with one.
std::string_view DropLastChar(std::string_view text) {
    if (text.empty())
        return text;
    std::size_t start = text.size() - 1;
    // Steps back over at most three continuation bytes (10xxxxxx) to the byte that may start the
    // last sequence.
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    // If that suffix is not one valid sequence, only the final byte is dropped. For "ab" followed
    // by one two-byte sequence the result is "ab".
    if (!IsValidUtf8(text.substr(start)))
        start = text.size() - 1;
    return text.substr(0, start);
}

std::string SplitDelimitedImpl(std::string_view text, char delimiter, char quote, bool keepEmpty,
                               TSplitNotes* notes) {
    // Text ends at a NUL character, as it did where this format comes from.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    // The items come out joined by CR LF, one item per line.
    std::string result;
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        // Every byte up to 32 counts as blank, control characters included.
        while (i < n && static_cast<unsigned char>(text[i]) <= 32)
            ++i;
    };
    skipBlanks();
    bool first = true;
    while (i < n) {
        std::string item;
        if (text[i] == quote) {
            // start is the first character after the opening quote, kept for the unclosed case.
            const std::size_t start = ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    // Inside quotes a doubled quote stands for one quote: "a""b" gives a"b.
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                item += text[i++];
            }
            if (!closed) {
                if (notes)
                    notes->UnclosedQuote = true;
                // Unterminated: the rest without its last character, doubled quotes undone.
                const std::string_view rest = DropLastChar(text.substr(start));
                // Example: "abc with no closing quote gives ab.
                item.clear();
                for (std::size_t k = 0; k < rest.size(); ++k) {
                    item += rest[k];
                    if (rest[k] == quote && k + 1 < rest.size() && rest[k + 1] == quote)
                        ++k;
                }
            }
        } else {
            const std::size_t start = i;
            // An unquoted item ends at a blank or at the delimiter, so a b,c yields the three
            // items a, b and c.
            while (i<n&& static_cast<unsigned char>(text[i])> 32 && text[i] != delimiter)
                ++i;
            item.assign(text.substr(start, i - start));
        }
        // With keepEmpty every item after the first starts a new line. Without it a line break is
        // added only once result holds something, so leading empty items vanish: ",a" gives just
        // a, while "a,,b" keeps the empty middle item.
        if (keepEmpty ? !first : !result.empty())
            result += "\r\n";
        result += item;
        first = false;
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            // A delimiter as the very last character stands for one more, empty item: "a," gives
            // "a\r\n".
            if (i == n - 1)
                result += "\r\n";
            ++i;
            skipBlanks();
        } else if (i < n && notes) {
            // Items separated only by blanks are still split, but flagged for the caller.
            notes->PartsWithoutDelimiter = true;
        }
    }
    return result;
}

// Where a change of the profile file goes, by line number (as ForEachLine counts lines): the
// first section of the name, its first line of the key, and the line after the section's last
// non-blank line, where a new key is added.
struct ProfileSpot {
    // When found is false the other fields keep their initial values.
    bool found = false;
    std::size_t header = 0;
    std::size_t end = 0; // one past the section's last line
    std::optional<std::size_t> keyLine;
    // Starts right after the header, so a key added to a section with no lines follows the header
    // directly.
    std::size_t insertAt = 0;
};

ProfileSpot LocateProfile(std::string_view text, std::string_view section, std::string_view key) {
    ProfileSpot spot;
    enum { Before, Inside, Done } state = Before;
    std::size_t i = 0;
    // LocateProfile and EditProfile both number lines through ForEachLine, so the indices found
    // here address the same lines there.
    ForEachLine(text, [&](std::string_view raw) {
        const std::size_t index = i++;
        if (state == Done)
            return;
        const ProfileLine line = ParseProfileLine(raw);
        if (line.kind == ProfileLine::Header) {
            if (state == Inside) {
                spot.end = index;
                state = Done;
            } else if (SameText(line.name, section)) {
                spot.found = true;
                spot.header = index;
                spot.insertAt = index + 1;
                state = Inside;
            }
            return;
        }
        if (state != Inside)
            return;
        // Blank lines do not move insertAt, so blank lines between sections stay after an added
        // key, while comment lines do move it. Example: for the lines [A], x=1, a blank line and
        // [B], insertAt is 2 and end is 3.
        if (!TrimBlanks(raw).empty())
            spot.insertAt = index + 1;
        // Only the first line of the key counts.
        if (line.kind == ProfileLine::Entry && !spot.keyLine && SameText(line.name, key))
            spot.keyLine = index;
    });
    // A section that runs to the end of the text ends at the line count.
    if (state == Inside)
        spot.end = i;
    return spot;
}

// The file again with CR LF line ends: line replaceAt replaced by replacement, lines in
// [dropFrom, dropTo) left out, and inserted put before line insertAt (at the end when that is
// past the last line).
struct ProfileEdit {
    std::optional<std::size_t> replaceAt;
    std::string replacement;
    std::size_t dropFrom = 0;
    std::size_t dropTo = 0;
    std::optional<std::size_t> insertAt;
    std::string inserted;
};

std::string EditProfile(std::string_view text, const ProfileEdit& edit) {
    std::string out;
    out.reserve(text.size() + edit.replacement.size() + edit.inserted.size() + 2);
    std::size_t i = 0;
    ForEachLine(text, [&](std::string_view line) {
        const std::size_t index = i++;
        // The insertion is tested before the drop range, so inserted text still lands before a
        // dropped line.
        if (edit.insertAt == index) {
            out += edit.inserted;
            out += "\r\n";
        }
        // Dropped lines still advance the index, so the numbering stays that of the original text.
        if (index >= edit.dropFrom && index < edit.dropTo)
            return;
        out += edit.replaceAt == index ? std::string_view(edit.replacement) : line;
        out += "\r\n";
    });
    if (edit.insertAt && *edit.insertAt >= i) {
        out += edit.inserted;
        out += "\r\n";
    }
    return out;
}

// A line break in a name or value would add lines of its own to the file.
void RequireSingleLine(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        throw EAppIniError("Line break in an INI name or value");
}

std::string ConfigHome() {
    // Only absolute paths are used: a relative XDG_CONFIG_HOME or HOME is ignored, and with
    // neither the result is empty, which leaves the registry store without a file.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config";
    return {};
}

} // namespace

// --- TCustomIniFile --------------------------------------------------------------------------

std::int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key,
                                         std::int32_t defaultValue) const {
    // Any text StrToIntDef rejects, a missing key included (read as an empty string), gives
    // defaultValue.
    return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key,
                                  std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key,
                              bool defaultValue) const {
    // Any nonzero number reads as true, and text that is not a number gives defaultValue.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) const {
    // This check walks the whole key list of the section; TMemIniFile replaces it with a hash
    // lookup.
    TStrings names;
    ReadSection(section, names);
    for (const auto& name : names)
        if (SameText(name, key))
            return true;
    return false;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue) {
    std::string_view s = text;
    bool hex = false;
    bool negative = false;
    // "0x" needs at least one character after it and takes no sign. "-0x1" falls through to the
    // decimal path and is refused at the 'x'.
    if (s.size() >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        hex = true;
    } else {
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
            negative = s.front() == '-';
            s.remove_prefix(1);
        }
        if (!s.empty() && s.front() == '$') {
            s.remove_prefix(1);
            hex = true;
        }
    }
    if (hex) {
        std::uint32_t value = 0;
        if (!ParseHex(s, value))
            return defaultValue;
        // Hex text is a 32-bit pattern: "$FFFFFFFF" and "0xFFFFFFFF" give -1, and "-$1" negates
        // modulo 2^32 to -1 as well.
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }
    if (s.empty())
        return defaultValue;
    // No blanks or other characters are allowed, and a sign with no digits, such as "-", gives
    // defaultValue.
    std::uint64_t magnitude = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return defaultValue;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // The magnitude may reach 2147483648 so that "-2147483648" parses; "2147483648" without a
        // sign is refused below.
        if (magnitude > 2147483648ull)
            return defaultValue;
    }
    if (!negative && magnitude > 2147483647ull)
        return defaultValue;
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

// --- TMemIniFile -----------------------------------------------------------------------------

TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
    // Without a file name the store starts empty and UpdateFile writes nothing.
    if (FileName().empty())
        return;
    if (auto bytes = ReadFileBytes(FileName(), kMaxIniFileBytes)) {
        text_ = DecodeFileText(*bytes);
        bytes.reset(); // the decoded text is all that is kept
        ParseText();
        return;
    }
    std::error_code error;
    // A file that exists but could not be read, or whose existence is unknown, sets unreadable_,
    // and UpdateFile then refuses to overwrite it.
    unreadable_ = std::filesystem::exists(FileName(), error) || error;
}

void TMemIniFile::SetText(std::string_view bytes) {
    // Replaces all content: ParseText drops every section, whose Lines pointed into the old text.
    text_ = DecodeFileText(bytes);
    ParseText();
}

void TMemIniFile::SetStrings(const TStrings& lines) {
    // The lines become one text, so that they are kept the same way as a file's lines.
    std::size_t total = 0;
    for (const auto& raw : lines)
        total += raw.size();
    text_.clear();
    text_.shrink_to_fit();
    text_.reserve(total); // no reallocation below: the views stay valid
    sections_.clear();
    sectionIndex_.clear();
    SectionEntry* current = nullptr;
    for (const auto& raw : lines) {
        const std::size_t offset = text_.size();
        text_ += raw;
        // Each line is parsed straight after it is appended, so its offset is measured in the
        // final text.
        ParseLine(current, std::string_view(text_).substr(offset, raw.size()));
    }
}

void TMemIniFile::ParseText() {
    // Offsets and lengths are stored as uint32 and lengths carry the kWritten flag, so the whole
    // text must stay below kWritten.
    if (text_.size() >= kWritten)
        throw EAppIniError("INI text too large");
    sections_.clear();
    sectionIndex_.clear();
    SectionEntry* current = nullptr;
    ForEachLine(text_, [&](std::string_view line) { ParseLine(current, line); });
}

void TMemIniFile::ParseLine(SectionEntry*& current, std::string_view raw) {
    const std::string_view line = TrimBlanks(raw);
    // Blank lines and ';' comments are not kept, and they vanish when GetStrings writes the file
    // back.
    if (line.empty() || line.front() == ';')
        return;
    const auto place = [&](std::string_view part) {
        // Lines are kept as offset and length in text_, so part must be a view into text_ itself.
        return Line{static_cast<std::uint32_t>(part.data() - text_.data()),
                    static_cast<std::uint32_t>(part.size())};
    };
    // Unlike the profile parser, a header here needs the closing bracket at the end; "[Main"
    // becomes an ordinary line of the current section.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        const std::string_view name = TrimBlanks(line.substr(1, line.size() - 2));
        // Only the last section of a name counts: a repeat starts the first one over.
        current = FindSection(name);
        if (current != nullptr) {
            current->name = place(name);
            // The section keeps its position in sections_; only its name now points at the later
            // header.
            current->body.reset();
        } else {
            current = &AddSection(place(name));
        }
        return;
    }
    // Lines before the first header are ignored.
    if (current == nullptr)
        return;
    AddLine(Body(*current), place(line));
}

std::string_view TMemIniFile::TextOf(Line line) const {
    // Masking kWritten off the length gives the real length.
    return std::string_view(text_).substr(line.offset, line.length & ~kWritten);
}

TMemIniFile::LineKey TMemIniFile::KeyOf(Line line) const {
    const std::string_view text = TextOf(line);
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return {false, text};
    const std::string_view key = text.substr(0, eq);
    // Written lines keep their key exactly as given, while parsed lines have the blanks around the
    // key trimmed. A line with no '=' is unkeyed and stands for its whole text.
    return {true, (line.length & kWritten) != 0 ? key : TrimBlanks(key)};
}

std::string_view TMemIniFile::ValueOf(Line line) const {
    const std::string_view text = TextOf(line);
    const std::string_view value = text.substr(text.find('=') + 1);
    // For "x = 5" the value is "5"; a written value keeps its blanks, so WriteString(s, k, " 5")
    // reads back " 5".
    return (line.length & kWritten) != 0 ? value : TrimBlanks(value);
}

std::string TMemIniFile::LineString(Line line) const {
    const LineKey key = KeyOf(line);
    if (!key.keyed)
        return std::string(key.text);
    // Rebuilt from the trimmed parts, so "x = 5" is saved as "x=5".
    std::string text(key.text);
    text += '=';
    text += ValueOf(line);
    return text;
}

namespace {

std::size_t HashLineKey(bool keyed, std::string_view text) {
    // Keyed lines hash their folded key so lookups ignore letter case; unkeyed lines hash their
    // exact text, mixed differently.
    return keyed ? FoldedHash(text) : std::hash<std::string_view>{}(text)*31 + 1;
}

} // namespace

std::optional<std::size_t> TMemIniFile::FindLine(const Section& section, LineKey key) const {
    const std::size_t capacity = section.index.size();
    if (capacity == 0)
        return std::nullopt;
    // Linear probing in a power-of-two table: slots hold the line index plus one, and 0 marks an
    // empty slot that ends the search.
    for (std::size_t slot = HashLineKey(key.keyed, key.text) & (capacity - 1);
         section.index[slot] != 0; slot = (slot + 1) & (capacity - 1)) {
        const std::size_t line = section.index[slot] - 1;
        const LineKey other = KeyOf(section.lines[line]);
        // A keyed lookup never matches an unkeyed line. Keys compare without regard to case, and
        // unkeyed lines compare exactly.
        if (other.keyed == key.keyed &&
            (key.keyed ? CompareFolded(other.text, key.text) == 0 : other.text == key.text))
            return line;
    }
    return std::nullopt;
}

void TMemIniFile::IndexLine(Section& section, std::size_t line) {
    // Kept at most three quarters full; the size is a power of two.
    if ((section.indexed + 1) * 4 > section.index.size() * 3) {
        std::vector<std::uint32_t> old = std::move(section.index);
        section.index.assign(std::max<std::size_t>(16, old.size() * 2), 0);
        section.indexed = 0;
        // The old entries are placed again by recursion, which recounts indexed; the doubled table
        // is under three quarters full, so it does not grow again.
        for (const std::uint32_t entry : old)
            if (entry != 0)
                IndexLine(section, entry - 1);
    }
    const LineKey key = KeyOf(section.lines[line]);
    const std::size_t mask = section.index.size() - 1;
    std::size_t slot = HashLineKey(key.keyed, key.text) & mask;
    while (section.index[slot] != 0)
        slot = (slot + 1) & mask;
    section.index[slot] = static_cast<std::uint32_t>(line + 1);
    ++section.indexed;
}

void TMemIniFile::ReindexLines(Section& section) {
    // Deleting lines shifts their indices, and an emptied slot would cut probe chains, so the
    // index is rebuilt from scratch.
    section.index.clear();
    section.index.shrink_to_fit();
    section.indexed = 0;
    for (std::size_t i = 0; i < section.lines.size(); ++i)
        IndexLine(section, i);
}

TMemIniFile::Line TMemIniFile::AppendText(std::string_view text, bool written) {
    // text_ only grows: a rewritten key appends a new line, and the old line's text stays in text_
    // until the text is parsed again.
    if (text_.size() + text.size() >= kWritten)
        throw EAppIniError("INI text too large");
    const Line line{static_cast<std::uint32_t>(text_.size()),
                    static_cast<std::uint32_t>(text.size()) | (written ? kWritten : 0u)};
    text_ += text;
    return line;
}

TStrings TMemIniFile::GetStrings() const {
    TStrings lines;
    for (const auto& section : sections_) {
        // Every section is written, even one with no lines, followed by a blank line.
        lines.push_back("[" + std::string(TextOf(section.name)) + "]");
        if (section.body)
            for (const Line line : section.body->lines)
                lines.push_back(LineString(line));
        lines.emplace_back();
    }
    return lines;
}

TMemIniFile::SectionEntry& TMemIniFile::AddSection(Line name) {
    // body stays null until a line is added, so a section with no lines has no line table.
    sections_.push_back({name, nullptr});
    IndexSection(sections_.size() - 1);
    return sections_.back();
}

TMemIniFile::Section& TMemIniFile::Body(SectionEntry& entry) {
    if (!entry.body)
        entry.body = std::make_unique<Section>();
    return *entry.body;
}

void TMemIniFile::IndexSection(std::size_t section) {
    // Kept at most three quarters full; the size is a power of two.
    if (sections_.size() * 4 > sectionIndex_.size() * 3)
        Reindex(); // places every section, this one included
    else
        PlaceSection(section);
}

void TMemIniFile::PlaceSection(std::size_t section) {
    // IndexSection grows the table before placing, so a free slot exists and the probe ends.
    const std::size_t mask = sectionIndex_.size() - 1;
    std::size_t slot = FoldedHash(TextOf(sections_[section].name)) & mask;
    while (sectionIndex_[slot] != 0)
        slot = (slot + 1) & mask;
    sectionIndex_[slot] = static_cast<std::uint32_t>(section + 1);
}

void TMemIniFile::AddLine(Section& section, Line line) {
    const LineKey key = KeyOf(line);
    // Duplicate unkeyed lines are kept only once, since their exact text matches.
    if (const auto at = FindLine(section, key)) {
        // The last of repeated keys counts: it takes over the first one's line.
        if (key.keyed)
            section.lines[*at] = line;
        return;
    }
    section.lines.push_back(line);
    IndexLine(section, section.lines.size() - 1);
}

void TMemIniFile::Reindex() {
    // The smallest power of two, at least 16, that keeps the table at most three quarters full: 13
    // sections need 32 slots.
    std::size_t capacity = 16;
    while (sections_.size() * 4 > capacity * 3)
        capacity *= 2;
    sectionIndex_.assign(capacity, 0);
    sectionIndex_.shrink_to_fit();
    for (std::size_t s = 0; s < sections_.size(); ++s)
        PlaceSection(s);
}

const TMemIniFile::SectionEntry* TMemIniFile::FindSection(std::string_view name) const {
    const std::size_t capacity = sectionIndex_.size();
    if (capacity == 0)
        return nullptr;
    for (std::size_t slot = FoldedHash(name) & (capacity - 1); sectionIndex_[slot] != 0;
         slot = (slot + 1) & (capacity - 1)) {
        const SectionEntry& entry = sections_[sectionIndex_[slot] - 1];
        if (CompareFolded(TextOf(entry.name), name) == 0)
            return &entry;
    }
    return nullptr;
}

TMemIniFile::SectionEntry* TMemIniFile::FindSection(std::string_view name) {
    return const_cast<SectionEntry*>(std::as_const(*this).FindSection(name));
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    const SectionEntry* found = FindSection(section);
    // A section with a header but no lines gives defaultValue, like a missing one.
    if (found == nullptr || !found->body)
        return std::string(defaultValue);
    const auto at = FindLine(*found->body, {true, key});
    if (!at)
        return std::string(defaultValue);
    return std::string(ValueOf(found->body->lines[*at]));
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    // Throws EAppIniError on a line break before anything is changed.
    RequireSingleLine(section, key, value);
    SectionEntry* found = FindSection(section);
    if (found == nullptr)
        found = &AddSection(AppendText(section, false));
    std::string line(key);
    line += '=';
    line += value;
    // The whole key=value line goes into text_ flagged as written. AddLine either replaces the
    // key's existing line in place or appends it at the section's end.
    AddLine(Body(*found), AppendText(line, true));
}

void TMemIniFile::ReadSection(std::string_view section, TStrings& list) const {
    list.clear();
    // Only keyed lines are listed, in section order, and each key appears once since AddLine
    // merged repeats.
    if (const SectionEntry* found = FindSection(section); found && found->body)
        for (const Line line : found->body->lines)
            if (const LineKey key = KeyOf(line); key.keyed)
                list.emplace_back(key.text);
}

void TMemIniFile::ReadSections(TStrings& list) const {
    list.clear();
    // Lists every section, those with no lines included, in the order each name was first created.
    for (const auto& section : sections_)
        list.emplace_back(TextOf(section.name));
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStrings& list) const {
    list.clear();
    if (const SectionEntry* found = FindSection(section); found && found->body) {
        list.reserve(found->body->lines.size());
        // Unkeyed lines are included as they stand.
        for (const Line line : found->body->lines)
            list.push_back(LineString(line));
    }
}

void TMemIniFile::EraseSection(std::string_view section) {
    // Removes every entry with the name, then rebuilds the section index because positions in
    // sections_ shift.
    std::erase_if(sections_, [&](const SectionEntry& s) {
        return CompareFolded(TextOf(s.name), section) == 0;
    });
    Reindex();
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
    SectionEntry* found = FindSection(section);
    if (found == nullptr || !found->body)
        return;
    std::erase_if(found->body->lines, [&](const Line line) {
        const LineKey lineKey = KeyOf(line);
        return lineKey.keyed && CompareFolded(lineKey.text, key) == 0;
    });
    ReindexLines(*found->body);
}

void TMemIniFile::UpdateFile() {
    if (FileName().empty())
        return;
    // Nothing is written for an unreadable_ file, so settings that could not be loaded are not
    // replaced. Otherwise the whole store is rewritten with CR LF line ends, without the comments
    // and blank lines.
    if (unreadable_ || !WriteFileAtomic(FileName(), JoinLines(GetStrings())))
        throw std::runtime_error("Unable to write to " + FileName());
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const SectionEntry* found = FindSection(section);
    // A direct hash lookup instead of listing the section's keys.
    return found != nullptr && found->body && FindLine(*found->body, {true, key}).has_value();
}

// --- TIniFileEx ------------------------------------------------------------------------------

std::string TIniFileEx::LoadTextForUpdate() const {
    // A missing file gives empty text, so the first write creates it; an existing but unreadable
    // file throws and is left untouched.
    auto text = TryLoadIniText(FileName());
    if (!text)
        throw std::runtime_error("Unable to read " + FileName());
    return std::move(*text);
}

void TIniFileEx::SaveText(const std::string& text) {
    if (createFolder_) {
        std::error_code error;
        // Errors here are ignored; a folder that could not be made shows up as a failed write
        // below.
        std::filesystem::create_directories(std::filesystem::path(FileName()).parent_path(), error);
    }
    if (!WriteFileAtomic(FileName(), text))
        throw std::runtime_error("Unable to write to " + FileName());
}

std::string TIniFileEx::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    // The file is read again on every call, so changes written by others are seen.
    const std::string text = LoadIniText(FileName());
    std::optional<std::string> found;
    ForEachProfileEntry(text, section, [&](std::string_view name, std::string_view value) {
        if (!SameText(name, key))
            return true;
        // The first matching key of the first section wins, unlike TMemIniFile, where the last of
        // repeated keys and sections counts. The value is cut to 65535 characters.
        found = std::string(value.substr(0, kProfileBufferChars - 1));
        return false;
    });
    return found ? std::move(*found) : std::string(defaultValue);
}

void TIniFileEx::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
    RequireSingleLine(section, key, value);
    // Worked on the file's text: a list of its lines would cost a string for every line.
    const std::string text = LoadTextForUpdate();
    const ProfileSpot spot = LocateProfile(text, section, key);
    std::string line(key);
    line += '=';
    line += value;
    ProfileEdit edit;
    if (!spot.found) {
        std::string added = "[" + std::string(section) + "]\r\n";
        added += line;
        // With an empty edit EditProfile just rewrites every line with CR LF, and the new section
        // goes at the end.
        std::string out = EditProfile(text, edit);
        out += added;
        out += "\r\n";
        SaveText(out);
        return;
    }
    if (spot.keyLine) {
        // An existing key keeps its line; only the text of that line changes.
        edit.replaceAt = spot.keyLine;
        edit.replacement = std::move(line);
    } else {
        edit.insertAt = spot.insertAt;
        edit.inserted = std::move(line);
    }
    SaveText(EditProfile(text, edit));
}

void TIniFileEx::ReadSection(std::string_view section, TStrings& list) const {
    list.clear();
    const std::string text = LoadIniText(FileName());
    std::unordered_set<std::string> seen; // folded names: a repeat is listed once
    ForEachProfileEntry(text, section, [&](std::string_view name, std::string_view) {
        if (seen.insert(FoldCase(name)).second)
            list.emplace_back(name);
        return true;
    });
}

void TIniFileEx::ReadSections(TStrings& list) const {
    list.clear();
    const std::string text = LoadIniText(FileName());
    std::unordered_set<std::string> seen;
    ForEachLine(text, [&](std::string_view raw) {
        const ProfileLine line = ParseProfileLine(raw);
        // Names are listed once each, in order of first appearance, and compared without regard to
        // case.
        if (line.kind == ProfileLine::Header && seen.insert(FoldCase(line.name)).second)
            list.emplace_back(line.name);
    });
}

void TIniFileEx::ReadSectionValues(std::string_view section, TStrings& list) const {
    TStrings names;
    // Each value is looked up with its own ReadString, which reads the file again, so n keys read
    // the file n + 1 times.
    ReadSection(section, names);
    list.clear();
    for (const auto& name : names)
        list.push_back(name + "=" + ReadString(section, name, ""));
}

void TIniFileEx::EraseSection(std::string_view section) {
    const std::string text = LoadTextForUpdate();
    // An empty key is passed since only the section's range is needed.
    const ProfileSpot spot = LocateProfile(text, section, {});
    if (!spot.found)
        return;
    ProfileEdit edit;
    // The range runs from the header up to the next header, so blank and comment lines before that
    // header go too, while a later section of the same name stays.
    edit.dropFrom = spot.header;
    edit.dropTo = spot.end;
    SaveText(EditProfile(text, edit));
}

void TIniFileEx::DeleteKey(std::string_view section, std::string_view key) {
    const std::string text = LoadTextForUpdate();
    const ProfileSpot spot = LocateProfile(text, section, key);
    // A section or key missing from the file leaves the file untouched and is not an error.
    if (!spot.found || !spot.keyLine)
        return;
    ProfileEdit edit;
    // Only the first line of the key is dropped; a later repeat in the section then becomes the
    // one ReadString finds.
    edit.dropFrom = *spot.keyLine;
    edit.dropTo = *spot.keyLine + 1;
    SaveText(EditProfile(text, edit));
}

// --- TAppIni ---------------------------------------------------------------------------------

TAppIni::TAppIni() = default;

TAppIni::~TAppIni() {
    // Closing flushes the store unless it is read-only, and Close swallows any write error.
    Close();
}

void TAppIni::SetFileName(const std::string& value) {
    // A new name first closes, and so flushes, the old store; the next access opens the new file.
    if (value != fileName_) {
        Close();
        fileName_ = value;
    }
}

std::string TAppIni::RegistryFileName() const {
    const std::string home = ConfigHome();
    if (home.empty())
        return {};
    // Key components become folders; components that could leave the folder are dropped.
    std::string path = home;
    // A nonzero rootKey_ adds a folder named by its eight hex digits, such as root-00000012 for
    // 0x12.
    if (rootKey_ != 0) {
        char root[32];
        std::snprintf(root, sizeof root, "/root-%08X", rootKey_);
        path += root;
    }
    std::string component;
    std::vector<std::string> parts;
    // The key is split at '\' and '/', with i == size closing the last part. Example:
    // Software\Demo under /home/u/.config gives /home/u/.config/Software/Demo.ini.
    for (std::size_t i = 0; i <= registryKey_.size(); ++i) {
        if (i == registryKey_.size() || registryKey_[i] == '\\' || registryKey_[i] == '/') {
            if (!component.empty() && component != "." && component != "..")
                parts.push_back(component);
            component.clear();
        } else {
            component += registryKey_[i];
        }
    }
    // A key with no usable part, such as "" or "..", gives registry.ini.
    if (parts.empty())
        parts.emplace_back("registry");
    for (const auto& part : parts)
        path += "/" + part;
    return path + ".ini";
}

void TAppIni::Open() {
    // Checked before Close, so a failed Open leaves an already open store in place.
    if (!useRegistry_ && fileName_.empty())
        throw EAppIniError("No application key specified");
    Close();
    if (useRegistry_) {
        // No registry here: the keys live in an INI file under the user's configuration folder.
        const std::string path = RegistryFileName();
        // An empty path means no absolute configuration folder was found.
        if (path.empty())
            throw EAppIniError("No application key specified");
        // The folders are created at once only when a root folder is added, and errors are
        // ignored.
        if (rootKey_ != 0) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        }
        reader_ = std::make_unique<TIniFileEx>(path, true);
    } else if (inMemory_) {
        // The whole file is loaded now and written only when the store is closed.
        reader_ = std::make_unique<TMemIniFile>(fileName_);
    } else {
        // Each read and write goes to the file itself.
        reader_ = std::make_unique<TIniFileEx>(fileName_);
    }
}

void TAppIni::Close() {
    if (!reader_)
        return;
    // A read-only store is dropped without UpdateFile, so a TMemIniFile's changes are not written.
    if (!readOnly_) {
        try {
            reader_->UpdateFile();
        } catch (...) {
            // the store is closed in any case
        }
    }
    reader_.reset();
}

bool TAppIni::EnsureOpen() {
    if (reader_)
        return true;
    try {
        Open();
    } catch (...) {
        // With raiseOnOpenError_ the error from Open reaches the caller. Otherwise the call fails
        // quietly, and the next access tries Open again.
        if (raiseOnOpenError_)
            throw;
        return false;
    }
    return reader_ != nullptr;
}

void TAppIni::AttachReader(std::unique_ptr<TCustomIniFile> reader) {
    // The current store is flushed and released first; the attached one is then used as it is,
    // without Open.
    Close();
    reader_ = std::move(reader);
}

template <class T, class F> T TAppIni::Guard(T failValue, F&& operation) {
    if (!EnsureOpen())
        return failValue;
    // With raiseOnError_ an exception from the store reaches the caller. Otherwise any exception
    // becomes failValue: the default for reads, false for writes.
    if (raiseOnError_)
        return operation();
    try {
        return operation();
    } catch (...) {
        return failValue;
    }
}

std::string TAppIni::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) {
    return Guard(std::string(defaultValue),
                 [&] { return reader_->ReadString(section, key, defaultValue); });
}

std::int32_t TAppIni::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) {
    return Guard(defaultValue, [&] { return reader_->ReadInteger(section, key, defaultValue); });
}

bool TAppIni::ReadBool(std::string_view section, std::string_view key, bool defaultValue) {
    return Guard(defaultValue, [&] { return reader_->ReadBool(section, key, defaultValue); });
}

int TAppIni::ReadEnum(std::string_view section, std::string_view key, int defaultValue,
                      std::span<const std::string_view> names) {
    // A missing key and an empty value both give defaultValue. Names match without regard to ASCII
    // letter case, and the index of the first match is returned.
    const std::string value = ReadString(section, key, "");
    if (value.empty())
        return defaultValue;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameTextAscii(names[i], value))
            return static_cast<int>(i);
    return defaultValue;
}

bool TAppIni::WriteEnum(std::string_view section, std::string_view key,
                        std::span<const std::string_view> names, int value) {
    // An index outside names writes nothing and returns false.
    if (value < 0 || static_cast<std::size_t>(value) >= names.size())
        return false;
    return WriteString(section, key, names[static_cast<std::size_t>(value)]);
}

std::string TAppIni::ReadStringList(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) {
    // The marker tells a missing key, which returns defaultValue unsplit, from a stored value,
    // which is split even when empty. Example: a,"b c" gives the two lines a and b c.
    const std::string marker = "\x01";
    const std::string value = ReadString(section, key, marker);
    if (value == marker)
        return std::string(defaultValue);
    return SplitDelimited(value, ',', '"');
}

bool TAppIni::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    return Guard(false, [&] {
        reader_->WriteString(section, key, value);
        return true;
    });
}

bool TAppIni::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    // Goes through WriteString, so it shares its opening and error handling.
    return WriteString(section, key, std::to_string(value));
}

bool TAppIni::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool TAppIni::ValueExists(std::string_view section, std::string_view key) {
    return Guard(false, [&] { return reader_->ValueExists(section, key); });
}

TAppIni& AppIni() {
    // Created on first call; its destructor closes, and so flushes, the store at program exit.
    static TAppIni instance;
    return instance;
}

std::string SplitDelimited(std::string_view text, char delimiter, char quote) {
    // Leading empty items are dropped and no notes are kept.
    return SplitDelimitedImpl(text, delimiter, quote, false, nullptr);
}

std::string SplitDelimitedKeepEmpty(std::string_view text, char delimiter, char quote,
                                    TSplitNotes* notes) {
    // Keeps every item, leading empty ones included, and reports quoting and spacing through notes
    // when given.
    return SplitDelimitedImpl(text, delimiter, quote, true, notes);
}

} // namespace lumora
