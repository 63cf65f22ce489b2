/*
 * Turns the bytes of an INI file into UTF-8 text, answers lookups by scanning that text line by
 * line, and edits it in place. Parse and ParseOwned pick the encoding (UTF-8 byte-order mark,
 * UTF-16 mark, valid UTF-8, otherwise Windows-1252) and take the line ending from the first line.
 * FindSection gives the byte range of a section's body, which Get, KeyNames, EntryLines, Set and
 * Delete each scan with LineAt and ParseLine. Every name comparison goes through IniNamesEqual,
 * and FoldedNameHash mirrors it so that EntryLines can drop repeated keys through a hash table.
 * Serialize returns the text with a byte-order mark when one was read or is needed.
 */
#include "app/IniDocument.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>

namespace velmar {

namespace {

// Vertical tab and form feed too, as other editors leave them around names and values.
bool IsBlank(char c) {
    // CR and LF count as blanks, so the CR that LineAt leaves at the end of a CRLF line is dropped
    // when a line is trimmed.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Returns a narrower view of the same buffer, with nothing copied; an all-blank input gives an
// empty view.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Other covers blank lines and lines with no "=" or with "=" first; they are kept in the text but
// never match a name.
enum class LineKind { Other, Section, Comment, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

ParsedLine ParseLine(std::string_view line) {
    ParsedLine parsed;
    line = TrimBlanks(line);
    if (line.empty()) {
        return parsed;
    }
    if (line.front() == '[') {
        parsed.kind = LineKind::Section;
        // Text after "]" is ignored, and with no "]" at all the npos length takes the rest of the
        // line: "[ Main ] ;x" gives "Main", "[Main" gives "Main".
        parsed.name = TrimBlanks(line.substr(1, line.find(']', 1) - 1));
        return parsed;
    }
    // Only ";" marks a comment; a line such as "#a=b" parses as a key named "#a".
    if (line.front() == ';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    const size_t eq = line.find('=');
    // The line is trimmed, so eq is 0 only when it starts with "="; any other key line therefore
    // has a non-empty name.
    if (eq == std::string_view::npos || eq == 0) {
        return parsed;
    }
    parsed.kind = LineKind::Key;
    parsed.name = TrimBlanks(line.substr(0, eq));
    // Quotes stay in the value here; Get and EntryAt remove them through Unquoted.
    parsed.value = TrimBlanks(line.substr(eq + 1));
    return parsed;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // A surrogate cannot be written as valid UTF-8, so a lone one from UTF-16 input becomes
    // U+FFFD. For example, 0xE9 is written as the two bytes 0xC3 0xA9.
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[pos]; an invalid byte decodes to a value outside
// Unicode so that it still compares only with itself.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
    // Precondition: pos < text.size(). Continuation bytes and the leads 0xC0, 0xC1 and 0xF5 and
    // above get length 0 and count as invalid.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        // An invalid sequence advances pos by one byte only, so the scan resumes at the next byte.
        return 0x110000u + lead;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0x110000u + lead;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3Fu);
    }
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Overlong forms, values past U+10FFFF and surrogates are rejected: E0 80 80 decodes to 0,
    // below the minimum 0x800, so it is invalid.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0x110000u + lead;
    }
    pos += length;
    return cp;
}

// An empty text counts as valid.
bool IsValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (NextCodePoint(text, pos) >= 0x110000u) {
            return false;
        }
    }
    return true;
}

std::string DecodeUtf16(std::string_view bytes, bool littleEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](size_t i) {
        const auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        return static_cast<char32_t>(lo | (hi << 8));
    };
    // A trailing odd byte never forms a unit and is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        // i + 3 < size makes sure both bytes of the low unit exist. For example, D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate falls through to
        // AppendUtf8, which writes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string DecodeWindows1252(std::string_view bytes) {
    static constexpr std::array<char16_t, 32> kHigh = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0x80 to 0x9F are looked up at b - 0x80; every other byte is taken as the code
        // point of the same number, so this decoding never fails.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t{b});
    }
    return out;
}

char32_t FoldCase(char32_t cp) {
    // ASCII is folded without the locale.
    if (cp < 0x80) {
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    }
    // Markers of invalid bytes stay as they are, so each still equals only itself.
    if (cp >= 0x110000u) {
        return cp;
    }
    // The C.UTF-8 locale carries the Unicode case tables; it is built into the C library.
    static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    // The locale is created once, on the first non-ASCII call. When it cannot be created,
    // non-ASCII letters compare case-sensitively.
    if (utf8Locale == locale_t{}) {
        return cp;
    }
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8Locale));
}

// One line of the text: [begin, end) without its line feed; next is where the following
// line starts (the size of the text after the last one). A line ends at LF (a CR before it
// stays in the line) or, as in files of old editors, at a CR alone.
struct LineSpan {
    size_t begin;
    size_t end;
    size_t next;
};

// For "a\r\nb" this gives {0, 2, 3}, with the CR inside the line; "a\rb" gives {0, 1, 2}. When no
// break is left, next is the text size, which ends every caller's loop.
LineSpan LineAt(std::string_view text, size_t begin) {
    const size_t brk = text.find_first_of("\r\n", begin);
    if (brk == std::string_view::npos) {
        return {begin, text.size(), text.size()};
    }
    if (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') {
        return {begin, brk + 1, brk + 2};
    }
    return {begin, brk, brk + 1};
}

bool EndsWithLineBreak(std::string_view text) {
    return text.ends_with('\n') || text.ends_with('\r');
}

// A value without one pair of enclosing quotes.
std::string_view Unquoted(std::string_view value) {
    // Only a matching pair of quotes is removed: "'x'" gives x, while "\"x'" and a lone quote stay
    // as they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// A hash of the name as IniNamesEqual compares it: equal names give equal hashes.
size_t FoldedNameHash(std::string_view name) {
    // This must trim, decode and fold exactly as IniNamesEqual does, or two equal names could hash
    // to different slots and a repeated key would slip through EntryLines.
    name = TrimBlanks(name);
    uint64_t hash = 14695981039346656037ull; // FNV-1a over the folded code points
    for (size_t i = 0; i < name.size();) {
        hash = (hash ^ FoldCase(NextCodePoint(name, i))) * 1099511628211ull;
    }
    // Mixes the high bits into the low ones, which the modulo in EntryLines uses.
    return static_cast<size_t>(hash ^ (hash >> 29));
}

} // namespace

bool IniNamesEqual(std::string_view a, std::string_view b) {
    a = TrimBlanks(a);
    b = TrimBlanks(b);
    size_t i = 0;
    size_t j = 0;
    // The loop stops at the end of either name; the final check then rejects a prefix: "a" against
    // "ab" leaves j = 1 of 2 and returns false, while " Ab" against "aB" returns true.
    while (i < a.size() && j < b.size()) {
        if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

CIniDocument CIniDocument::Parse(std::string_view bytes) {
    CIniDocument doc;
    // A UTF-8 mark is removed and remembered before the UTF-16 marks are tested.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        doc.utf8Bom_ = true;
        bytes.remove_prefix(3);
    }
    if (bytes.starts_with("\xFF\xFE")) {
        doc.text_ = DecodeUtf16(bytes.substr(2), true);
    } else if (bytes.starts_with("\xFE\xFF")) {
        doc.text_ = DecodeUtf16(bytes.substr(2), false);
    } else if (IsValidUtf8(bytes)) {
        doc.text_ = bytes;
    } else {
        doc.text_ = DecodeWindows1252(bytes);
    }
    // Runs after decoding, so it sees the line breaks in the UTF-8 text.
    doc.DetectLineEnd();
    return doc;
}

// Takes the fast path only when Parse would keep the bytes unchanged; every other case goes to
// Parse.
CIniDocument CIniDocument::ParseOwned(std::string bytes) {
    const std::string_view view = bytes;
    const std::string_view rest = view.starts_with("\xEF\xBB\xBF") ? view.substr(3) : view;
    if (rest.starts_with("\xFF\xFE") || rest.starts_with("\xFE\xFF") || !IsValidUtf8(rest)) {
        return Parse(bytes); // decoded into a text of its own
    }
    CIniDocument doc;
    doc.utf8Bom_ = rest.size() != view.size();
    if (doc.utf8Bom_) {
        bytes.erase(0, 3);
    }
    doc.text_ = std::move(bytes);
    doc.DetectLineEnd();
    return doc;
}

// Only the first line is looked at. For "a\r\nb" the line [0, 2) ends in CR, giving CRLF; for
// "a\rb" the byte at end 1 is a CR, giving CR; otherwise the default LF stays.
void CIniDocument::DetectLineEnd() {
    const LineSpan first = LineAt(text_, 0);
    if (!text_.empty() && std::string_view(text_).substr(0, first.end).ends_with('\r')) {
        eol_ = "\r\n";
    } else if (first.end < text_.size() && text_[first.end] == '\r') {
        eol_ = "\r";
    }
}

// Only the first header with a matching name counts, so keys under a later header of the same name
// are never found, and lines before the first header belong to no section. For "[a]\nx=1\n[b]\n",
// section "A" gives Range{4, 8}.
std::optional<CIniDocument::Range> CIniDocument::FindSection(std::string_view section) const {
    const std::string_view text = text_;
    for (size_t pos = 0; pos < text.size();) {
        const LineSpan header = LineAt(text, pos);
        pos = header.next;
        const ParsedLine line = ParseLine(text.substr(header.begin, header.end - header.begin));
        if (line.kind != LineKind::Section || !IniNamesEqual(line.name, section)) {
            continue;
        }
        size_t end = header.next;
        while (end < text.size()) {
            const LineSpan next = LineAt(text, end);
            if (ParseLine(text.substr(next.begin, next.end - next.begin)).kind ==
                LineKind::Section) {
                break;
            }
            end = next.next;
        }
        return Range{header.next, end};
    }
    return std::nullopt;
}

std::optional<std::string> CIniDocument::Get(std::string_view section, std::string_view key) const {
    const auto range = FindSection(section);
    if (!range) {
        return std::nullopt;
    }
    const std::string_view text = text_;
    for (size_t pos = range->body; pos < range->end;) {
        const LineSpan span = LineAt(text, pos);
        pos = span.next;
        const ParsedLine line = ParseLine(text.substr(span.begin, span.end - span.begin));
        // The first matching line in the section wins; later lines of the same key are ignored.
        if (line.kind == LineKind::Key && IniNamesEqual(line.name, key)) {
            return std::string(Unquoted(line.value));
        }
    }
    return std::nullopt;
}

// Names are trimmed but spelled as the file spells them.
std::vector<std::string> CIniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const auto range = FindSection(section);
    if (!range) {
        return names;
    }
    const std::string_view text = text_;
    const auto forEachKey = [&](auto&& use) {
        for (size_t pos = range->body; pos < range->end;) {
            const LineSpan span = LineAt(text, pos);
            pos = span.next;
            const ParsedLine line = ParseLine(text.substr(span.begin, span.end - span.begin));
            if (line.kind == LineKind::Key) {
                use(line.name);
            }
        }
    };
    // Counted first, so that the list is allocated once at its size.
    size_t count = 0;
    forEachKey([&](std::string_view) { ++count; });
    names.reserve(count);
    forEachKey([&](std::string_view name) { names.emplace_back(name); });
    return names;
}

std::vector<std::pair<std::string, std::string>>
CIniDocument::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    // Goes through EntryLines so that each key appears once, with its first line.
    const std::vector<size_t> lines = EntryLines(section);
    entries.reserve(lines.size());
    for (const size_t line : lines) {
        entries.emplace_back(EntryAt(line));
    }
    return entries;
}

std::vector<size_t> CIniDocument::EntryLines(std::string_view section) const {
    std::vector<size_t> lines;
    const auto range = FindSection(section);
    if (!range) {
        return lines;
    }
    const std::string_view text = text_;
    const auto forEachKey = [&](auto&& use) {
        for (size_t pos = range->body; pos < range->end;) {
            const LineSpan span = LineAt(text, pos);
            pos = span.next;
            const ParsedLine line = ParseLine(text.substr(span.begin, span.end - span.begin));
            if (line.kind == LineKind::Key) {
                use(span.begin, line.name);
            }
        }
    };
    // Counted first, so that the list and the index of names seen are allocated once.
    size_t count = 0;
    forEachKey([&](size_t, std::string_view) { ++count; });
    lines.reserve(count);
    // Open addressing over the names seen: position in lines + 1, 0 for a free slot.
    std::vector<uint32_t> seen(count + count / 3 + 1, 0);
    forEachKey([&](size_t begin, std::string_view name) {
        size_t slot = FoldedNameHash(name) % seen.size();
        for (; seen[slot] != 0; slot = (slot + 1) % seen.size()) {
            // Equal hashes do not prove equal names, so the stored line is parsed again and
            // compared in full.
            if (IniNamesEqual(EntryAt(lines[seen[slot] - 1]).first, name)) {
                return; // a repeat: its first line counts
            }
        }
        lines.push_back(begin);
        seen[slot] = static_cast<uint32_t>(lines.size());
    });
    return lines;
}

// line must be a key-line start returned by EntryLines for the text as it is now; any Set or
// Delete moves the offsets. The views point into text_ and last only until text_ changes.
std::pair<std::string_view, std::string_view> CIniDocument::EntryAt(size_t line) const {
    const LineSpan span = LineAt(text_, line);
    const ParsedLine parsed =
        ParseLine(std::string_view(text_).substr(span.begin, span.end - span.begin));
    return {parsed.name, Unquoted(parsed.value)};
}

bool CIniDocument::IsStorableSection(std::string_view section) {
    // A "]" would end the header early (for example "a]b"), a line break would split it, and an
    // all-blank name could never be found again.
    return !TrimBlanks(section).empty() && section.find_first_of("]\r\n", 0) == section.npos &&
           section.find('\0') == section.npos && IsValidUtf8(section);
}

bool CIniDocument::IsStorableKey(std::string_view key) {
    const std::string_view trimmed = TrimBlanks(key);
    // A leading "[" or ";" would make the line parse as a section or a comment, and an "=" would
    // split the name.
    return !trimmed.empty() && trimmed.front() != '[' && trimmed.front() != ';' &&
           key.find_first_of("=\r\n") == key.npos && key.find('\0') == key.npos && IsValidUtf8(key);
}

// Blanks and quotes around a value are accepted, but Get drops them, so " x " reads back as "x".
bool CIniDocument::IsStorableValue(std::string_view value) {
    // The file is written as UTF-8; one stray byte would make the whole file read as
    // Windows-1252 and change every other non-ASCII name in it.
    return value.find_first_of("\r\n") == value.npos && value.find('\0') == value.npos &&
           IsValidUtf8(value);
}

void CIniDocument::InsertLine(size_t offset, std::string_view line) {
    std::string inserted;
    // When appending to "a=1", which has no final break, this writes "a=1\n" followed by the new
    // line and its ending, using the file's own line ending.
    if (offset == text_.size() && !text_.empty() && !EndsWithLineBreak(text_)) {
        inserted += eol_; // the last line gets the line end it lacked
    }
    inserted += line;
    inserted += eol_;
    text_.insert(offset, inserted);
}

bool CIniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // All checks run before any change, so a refused write leaves the text as it was.
    if (!IsStorableSection(section) || !IsStorableKey(key) || !IsStorableValue(value)) {
        return false;
    }
    const auto range = FindSection(section);
    if (!range) {
        // A missing section is appended at the end of the text, followed by its key.
        InsertLine(text_.size(), "[" + std::string(TrimBlanks(section)) + "]");
        InsertLine(text_.size(), std::string(TrimBlanks(key)) + "=" + std::string(value));
        return true;
    }
    const std::string_view text = text_;
    size_t insertAt = range->body;
    for (size_t pos = range->body; pos < range->end;) {
        const LineSpan span = LineAt(text, pos);
        pos = span.next;
        const std::string_view lineText = text.substr(span.begin, span.end - span.begin);
        const ParsedLine line = ParseLine(lineText);
        if (line.kind == LineKind::Key && IniNamesEqual(line.name, key)) {
            // Keep the name as the file spells it, and the line's own ending.
            const std::string replacement = std::string(line.name) + "=" + std::string(value) +
                                            (lineText.ends_with('\r') ? "\r" : "");
            text_.replace(span.begin, span.end - span.begin, replacement);
            // Returns at once, because the view text no longer matches text_ after the replace.
            return true;
        }
        // Follows the last non-blank line of the body, so in "[a]\nx=1\n\n[b]" a new key goes
        // after "x=1\n" and ahead of the blank line. In an empty body it goes right after the
        // header.
        if (!TrimBlanks(lineText).empty()) {
            insertAt = span.next;
        }
    }
    InsertLine(insertAt, std::string(TrimBlanks(key)) + "=" + std::string(value));
    return true;
}

bool CIniDocument::Delete(std::string_view section, std::string_view key) {
    const auto range = FindSection(section);
    if (!range) {
        // False, with the text unchanged, when the section or the key is missing.
        return false;
    }
    // Every line of the key goes: a second line of the same name must not take over the
    // deleted key's place. The kept lines are copied once, in order.
    const std::string_view text = text_;
    std::string kept(text.substr(0, range->body));
    bool removed = false;
    bool lastRemoved = false;
    for (size_t pos = range->body; pos < range->end;) {
        const LineSpan span = LineAt(text, pos);
        pos = span.next;
        const ParsedLine line = ParseLine(text.substr(span.begin, span.end - span.begin));
        // Records whether the last line of the body was removed, for the trimming below.
        lastRemoved = line.kind == LineKind::Key && IniNamesEqual(line.name, key);
        if (lastRemoved) {
            removed = true;
        } else {
            kept.append(text.substr(span.begin, span.next - span.begin));
        }
    }
    if (!removed) {
        return false;
    }
    // A removed last line without a line feed leaves the line before it last, without one.
    if (lastRemoved && range->end == text.size() && !EndsWithLineBreak(text) &&
        EndsWithLineBreak(kept)) {
        kept.resize(kept.size() - (kept.ends_with("\r\n") ? 2 : 1));
    }
    // Appends everything after the section, such as later sections, unchanged.
    kept.append(text.substr(range->end));
    text_ = std::move(kept);
    return true;
}

std::string CIniDocument::Serialize() const {
    // Text that itself begins with U+FEFF (a UTF-16 file with a doubled mark) needs a mark
    // before it, or the next read would take its U+FEFF for the mark and the line would change.
    const bool textLooksLikeMark = text_.starts_with("\xEF\xBB\xBF");
    std::string out;
    out.reserve(text_.size() + 3);
    // Text decoded from UTF-16 has no UTF-8 mark recorded, so it is written without one unless the
    // text itself starts like a mark.
    if (utf8Bom_ || textLooksLikeMark) {
        out = "\xEF\xBB\xBF";
    }
    out += text_;
    return out;
}

} // namespace velmar
