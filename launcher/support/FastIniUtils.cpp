/*
 * Keeps an INI file in memory as one text string plus 32-bit offsets into it. TFastIniFile owns
 * text_, a list of section entries and a TFoldedNameIndex over their names; each TFastIniSection
 * holds its key items and its own index, and is handed text_ on every call. Loading decodes the
 * file and feeds each line to LoadLine, which opens sections at headers and passes key lines to
 * AddLine. Writes append to text_ and add items pointing at the new text, so text_ only grows
 * until the next parse. Deletions move the last item into the freed position, so each index Remove
 * must run before its owner moves its list.
 */
#include "support/FastIniUtils.h"

#include "support/TextUtils.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

namespace lumora {

namespace {

// Language files stay far below this; larger files are treated as unreadable.
constexpr std::size_t kMaxFastIniBytes = 256u << 20;
// Names and values are 32-bit places in the text.
constexpr std::size_t kMaxTextBytes = 0xFFFFFFFFu;
// Lists up to this length are searched in order, without slots.
constexpr std::size_t kShortList = 8;

} // namespace

// --- TFoldedNameIndex ------------------------------------------------------------------------

void TFoldedNameIndex::Slots::assign(std::size_t count, std::uint32_t value) {
    // The count sits in element 0 ahead of the slots, so the object is one pointer; size() reads
    // block_[0] and operator[] adds one to skip it.
    block_ = std::make_unique<std::uint32_t[]>(count + 1);
    block_[0] = static_cast<std::uint32_t>(count);
    std::fill(block_.get() + 1, block_.get() + count + 1, value);
}

template <class NameAt>
std::size_t TFoldedNameIndex::Find(std::string_view name, std::size_t count,
                                   const NameAt& nameAt) const {
    // No slots means the list is still short (at most kShortList names when Insert last ran), and
    // a linear scan of all count positions with CompareFolded stands in for hashing.
    if (slots_.empty()) {
        for (std::size_t at = 0; at < count; ++at)
            if (CompareFolded(nameAt(at), name) == 0)
                return at;
        return npos;
    }
    // The size is a power of two, so masking wraps the probe. The table is at most half full, so a
    // free slot always ends the loop. Slots hold position + 1, so 0 marks a free slot.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = FoldedHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask)
        if (CompareFolded(nameAt(slots_[slot] - 1), name) == 0)
            return slots_[slot] - 1;
    return npos;
}

template <class NameAt>
std::size_t TFoldedNameIndex::SlotOf(std::size_t position, const NameAt& nameAt) const {
    // Precondition: position must be in the table, or the loop never ends. Probing starts at the
    // name's home slot, on the same path Insert took.
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = FoldedHash(nameAt(position)) & mask;
    while (slots_[slot] != position + 1)
        slot = (slot + 1) & mask;
    return slot;
}

template <class NameAt> void TFoldedNameIndex::Rebuild(std::size_t count, const NameAt& nameAt) {
    // This gives the smallest power of two that is at least 16 and at least twice count. For count
    // 9 the target is 18, so size doubles from 16 to 32 and the table is at most half full.
    std::size_t size = 16;
    while (size < count * 2)
        size *= 2;
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    // Every position is placed afresh, so assign above discards the old slots; positions go in
    // ascending order.
    for (std::size_t position = 0; position < count; ++position) {
        std::size_t slot = FoldedHash(nameAt(position)) & mask;
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(position + 1);
    }
}

template <class NameAt>
void TFoldedNameIndex::Insert(std::size_t position, std::size_t count, const NameAt& nameAt) {
    // Lists of up to eight names stay slotless. The ninth Insert finds count * 2 = 18 > 0 and
    // builds the table through Rebuild.
    if (slots_.empty() && count <= kShortList)
        return;
    if (count * 2 > slots_.size()) { // growing places every position again, this one too
        Rebuild(count, nameAt);
        return;
    }
    // Room remains, so the position goes into the first free slot from its home, the same path
    // Find will probe.
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = FoldedHash(nameAt(position)) & mask;
    while (slots_[slot] != 0)
        slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(position + 1);
}

template <class NameAt>
void TFoldedNameIndex::Remove(std::size_t position, std::size_t last, const NameAt& nameAt) {
    // Slotless lists need no update, because Find scans positions directly and the owner's move is
    // enough.
    if (slots_.empty())
        return;
    const std::size_t mask = slots_.size() - 1;
    // Linear probing: the entries after the freed slot move back where their probe allows, so
    // no search stops early at the hole.
    std::size_t hole = SlotOf(position, nameAt);
    // SlotOf reads nameAt(position), so the owner must still hold the removed name at position
    // when Remove is called.
    slots_[hole] = 0;
    for (std::size_t next = (hole + 1) & mask; slots_[next] != 0; next = (next + 1) & mask) {
        // The home slot of each following entry decides whether that entry may move back. The scan
        // stops at the first free slot, which ends the cluster.
        const std::size_t home = FoldedHash(nameAt(slots_[next] - 1)) & mask;
        // The entry may fill the hole when its home is not in the cyclic range (hole, next].
        const bool homeAfterHole =
            hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        // Example with mask 15, hole 3 and next 5: an entry whose home is 4 or 5 stays, while one
        // whose home is 2 or 14 moves into slot 3, and slot 5 becomes the new hole.
        if (!homeAfterHole) {
            slots_[hole] = slots_[next];
            slots_[next] = 0;
            hole = next;
        }
    }
    // The owner will copy its last entry into position, so the slot that pointed at last now
    // stores position + 1. nameAt(last) still yields that name because the owner has not moved it
    // yet.
    if (position != last)
        slots_[SlotOf(last, nameAt)] = static_cast<std::uint32_t>(position + 1);
}

// --- TFastIniSection -------------------------------------------------------------------------

std::string_view TFastIniSection::NameOf(std::string_view text, const Item& item) {
    return text.substr(item.name, item.nameLength);
}

std::string_view TFastIniSection::ValueOf(std::string_view text, const Item& item) {
    return text.substr(item.value, item.valueLength);
}

bool TFastIniSection::AddLine(std::string_view text, std::size_t offset, std::size_t length) {
    const std::string_view line = text.substr(offset, length);
    std::string_view name = line;
    std::string_view value;
    // Only the first '=' splits the line, so "a=b=c" gives the name "a" and the value "b=c".
    // Without an '=', the untrimmed line is the name.
    if (const auto eq = line.find('='); eq != std::string_view::npos) {
        name = TrimBlanks(line.substr(0, eq));
        value = TrimBlanks(line.substr(eq + 1));
    }
    // nameAt reads through items_, so it sees the new item once it is pushed below; Insert relies
    // on this for the new position.
    const auto nameAt = [&](std::size_t at) { return NameOf(text, items_[at]); };
    if (index_.Find(name, items_.size(), nameAt) != TFoldedNameIndex::npos)
        return false; // the first occurrence keeps its value; the new one is dropped
    // An empty part is placed at its line, so that the places stay inside the text.
    const auto place = [&](std::string_view part) {
        return static_cast<std::uint32_t>(part.empty() ? offset : part.data() - text.data());
    };
    // Offsets are cast to 32 bits; the file keeps text_ within kMaxTextBytes before any line
    // reaches this point.
    items_.push_back({place(name), static_cast<std::uint32_t>(name.size()), place(value),
                      static_cast<std::uint32_t>(value.size())});
    index_.Insert(items_.size() - 1, items_.size(), nameAt);
    return true;
}

std::optional<std::string_view> TFastIniSection::Find(std::string_view text,
                                                      std::string_view name) const {
    const std::size_t at =
        index_.Find(name, items_.size(), [&](std::size_t i) { return NameOf(text, items_[i]); });
    if (at == TFoldedNameIndex::npos)
        return std::nullopt;
    return ValueOf(text, items_[at]);
}

bool TFastIniSection::DeleteKey(std::string_view text, std::string_view name) {
    const auto nameAt = [&](std::size_t i) { return NameOf(text, items_[i]); };
    const std::size_t at = index_.Find(name, items_.size(), nameAt);
    if (at == TFoldedNameIndex::npos)
        return false;
    // Remove runs before the move below because it still needs the removed name at at and the last
    // name at its old place.
    index_.Remove(at, items_.size() - 1, nameAt);
    // Moving the last item keeps items_ dense, since it has no order to preserve. When at is
    // already the last item, it is copied onto itself before the pop.
    items_[at] = items_.back();
    items_.pop_back();
    return true;
}

std::vector<std::uint32_t> TFastIniSection::SortedOrder(std::string_view text) const {
    std::vector<std::uint32_t> order(items_.size());
    std::iota(order.begin(), order.end(), 0u);
    // Names in a section are unique under CompareFolded, so no two compare equal and the order is
    // fully set. Sorting positions leaves items_ and the index untouched.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return CompareFolded(NameOf(text, items_[a]), NameOf(text, items_[b])) < 0;
    });
    return order;
}

void TFastIniSection::ReadNames(std::string_view text, TStrings& list) const {
    list.clear();
    list.reserve(items_.size());
    for (const std::uint32_t at : SortedOrder(text))
        list.emplace_back(NameOf(text, items_[at]));
}

void TFastIniSection::ReadNameValues(std::string_view text, TStrings& list) const {
    list.clear();
    list.reserve(items_.size());
    for (const std::uint32_t at : SortedOrder(text)) {
        // Each line is rebuilt as name=value with no blanks around '=', whatever spacing the
        // source line had.
        std::string line(NameOf(text, items_[at]));
        line += '=';
        line += ValueOf(text, items_[at]);
        list.push_back(std::move(line));
    }
}

// --- TFastIniFile ----------------------------------------------------------------------------

TFastIniFile::TFastIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
    LoadValues();
}

void TFastIniFile::LoadValues() {
    // An empty file name loads nothing; the object stays empty but writable in memory, and Save
    // refuses it.
    if (FileName().empty())
        return;
    // When no bytes come back (the file is missing, too large or cannot be read), control falls
    // through to the existence test below.
    if (auto bytes = ReadFileBytes(FileName(), kMaxFastIniBytes)) {
        // encoding_ is kept so that Save can write the text back in the same UTF-16 form.
        encoding_ = Utf16MarkOf(*bytes);
        if (encoding_ != TTextEncoding::Bytes) {
            // Broken UTF-16 is read as well as it goes, but never written back over the file.
            bool lossless = true;
            text_ = DecodeUtf16Text(*bytes, encoding_, &lossless);
            unreadable_ = !lossless;
        } else {
            text_ = DecodeFileText(*bytes);
        }
        bytes.reset(); // the decoded text is all that is kept
        ParseText();
        return;
    }
    std::error_code error;
    // Only a missing file leaves unreadable_ false, so Save may create it. A file that exists but
    // gave no bytes, or a failed existence check, blocks Save.
    unreadable_ = std::filesystem::exists(FileName(), error) || error;
}

void TFastIniFile::SetText(std::string_view bytes) {
    // unreadable_ and encoding_ keep their values from loading; only the text and the sections
    // change here.
    text_ = DecodeFileText(bytes);
    ParseText();
}

void TFastIniFile::Clear() {
    sections_.clear();
    sectionIndex_.Clear();
}

void TFastIniFile::ParseText() {
    Clear();
    if (text_.size() > kMaxTextBytes) {
        text_.clear(); // places in it would not fit
        return;
    }
    // current is the position of the section that key lines go to. It is npos until the first
    // header, so lines before that header are dropped.
    std::size_t current = TFoldedNameIndex::npos;
    ForEachLine(text_, [&](std::string_view line) { LoadLine(line, current); });
}

void TFastIniFile::SetStrings(const TStrings& lines) {
    // The lines become one text, so that they are kept the same way as a file's lines.
    std::size_t total = 0;
    // No line breaks are added between the lines; each line's offset and length are recorded
    // instead.
    for (const auto& line : lines)
        total += line.size();
    // The old text and its memory go first, since the sections point into it and are cleared next.
    text_.clear();
    text_.shrink_to_fit();
    Clear();
    if (total > kMaxTextBytes)
        return;
    text_.reserve(total); // no reallocation below: the views stay valid
    std::size_t current = TFoldedNameIndex::npos;
    for (const auto& line : lines) {
        const std::size_t offset = text_.size();
        text_ += line;
        // The view points into text_ itself, so that place() in LoadLine can subtract text_.data()
        // from it.
        LoadLine(std::string_view(text_).substr(offset, line.size()), current);
    }
}

void TFastIniFile::LoadLine(std::string_view line, std::size_t& current) {
    // Empty lines and lines whose first character is ';' are skipped. A ';' after leading blanks
    // does not count here.
    if (line.empty() || line.front() == ';')
        return;
    const auto place = [&](std::string_view part) {
        // Only views into text_ may reach this point, because the offset is their distance from
        // text_.data().
        return static_cast<std::size_t>(part.data() - text_.data());
    };
    // A header needs '[' first and ']' last, and nothing is trimmed: "[Main]" names Main, "
    // [Main]" is a key line, and "[]" gives an empty name.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        const std::string_view name = line.substr(1, line.size() - 2);
        if (FindEntry(name) != TFoldedNameIndex::npos) {
            current = TFoldedNameIndex::npos; // a repeated header: its lines are lost
            return;
        }
        AddEntry(place(name), name.size());
        // AddEntry appended the new section, so it is at the last position.
        current = sections_.size() - 1;
        return;
    }
    if (current == TFoldedNameIndex::npos)
        return;
    Entry& entry = sections_[current];
    // The section object is made at its first key line, so a section with no keys costs only its
    // Entry.
    if (!entry.section)
        entry.section = std::make_unique<TFastIniSection>();
    // A false result (a repeated key) is ignored. The first value stays, and the later line's text
    // remains unused in text_.
    entry.section->AddLine(text_, place(line), line.size());
}

std::string_view TFastIniFile::NameOf(const Entry& entry) const {
    return std::string_view(text_).substr(entry.name, entry.nameLength);
}

std::size_t TFastIniFile::FindEntry(std::string_view name) const {
    return sectionIndex_.Find(name, sections_.size(),
                              [&](std::size_t at) { return NameOf(sections_[at]); });
}

void TFastIniFile::AddEntry(std::size_t nameOffset, std::size_t nameLength) {
    sections_.push_back(
        {static_cast<std::uint32_t>(nameOffset), static_cast<std::uint32_t>(nameLength), nullptr});
    sectionIndex_.Insert(sections_.size() - 1, sections_.size(),
                         [&](std::size_t at) { return NameOf(sections_[at]); });
}

void TFastIniFile::RemoveEntry(std::size_t position) {
    // As in TFastIniSection::DeleteKey, the index is updated before the entry moves, while nameAt
    // still sees both names.
    sectionIndex_.Remove(position, sections_.size() - 1,
                         [&](std::size_t at) { return NameOf(sections_[at]); });
    if (position + 1 != sections_.size())
        sections_[position] = std::move(sections_.back());
    sections_.pop_back();
}

std::vector<std::uint32_t> TFastIniFile::SortedOrder() const {
    std::vector<std::uint32_t> order(sections_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return CompareFolded(NameOf(sections_[a]), NameOf(sections_[b])) < 0;
    });
    return order;
}

TStrings TFastIniFile::GetStrings() const {
    TStrings lines;
    TStrings values;
    for (const std::uint32_t at : SortedOrder()) {
        const Entry& entry = sections_[at];
        // Sections with no keys are left out, so headers that never got keys disappear from the
        // saved file.
        if (!entry.section || entry.section->Count() == 0)
            continue;
        lines.push_back("[" + std::string(NameOf(entry)) + "]");
        // ReadNameValues clears values on each call, so this one buffer is reused for every
        // section.
        entry.section->ReadNameValues(text_, values);
        lines.insert(lines.end(), std::make_move_iterator(values.begin()),
                     std::make_move_iterator(values.end()));
    }
    return lines;
}

bool TFastIniFile::Save() const {
    // A file that could not be read is not known: writing would lose what it holds.
    if (FileName().empty() || unreadable_)
        return false;
    std::string text;
    for (const auto& line : GetStrings()) {
        text += line;
        // Every line ends in CRLF, the last one included; a file with no keys saves as empty text.
        text += "\r\n";
    }
    // EncodeText turns the text back into encoding_, the form found at load.
    return WriteFileAtomic(FileName(), EncodeText(text, encoding_));
}

const TFastIniSection* TFastIniFile::FindSection(std::string_view name) const {
    const std::size_t at = FindEntry(name);
    return at == TFoldedNameIndex::npos ? nullptr : sections_[at].section.get();
}

TFastIniSection& TFastIniFile::FindOrAddSection(std::string_view name) {
    std::size_t at = FindEntry(name);
    if (at == TFoldedNameIndex::npos) {
        // The section name is copied into text_, so the Entry refers to it by offset just like a
        // loaded header.
        const std::size_t offset = text_.size();
        text_ += name;
        AddEntry(offset, name.size());
        at = sections_.size() - 1;
    }
    Entry& entry = sections_[at];
    if (!entry.section)
        entry.section = std::make_unique<TFastIniSection>();
    return *entry.section;
}

std::string TFastIniFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
    if (const TFastIniSection* found = FindSection(section))
        if (const auto value = found->Find(text_, key))
            return std::string(*value);
    return std::string(defaultValue);
}

void TFastIniFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return; // it would add lines of its own to the file
    // The +1 counts the '='. The section name counts too, since FindOrAddSection may append it;
    // passing this check keeps every offset within 32 bits.
    if (text_.size() + section.size() + key.size() + value.size() + 1 > kMaxTextBytes)
        return; // no place for it in the text
    TFastIniSection& found = FindOrAddSection(section);
    const std::size_t offset = text_.size();
    text_ += key;
    text_ += '=';
    text_ += value;
    // AddLine trims blanks at both ends of key and value. It refuses a key already in the section,
    // so an existing value is not replaced here.
    if (!found.AddLine(text_, offset, text_.size() - offset))
        text_.resize(offset); // refused: the text it would have used is not kept
}

void TFastIniFile::ReadSection(std::string_view section, TStrings& list) const {
    list.clear();
    if (const TFastIniSection* found = FindSection(section))
        found->ReadNames(text_, list);
}

void TFastIniFile::ReadSections(TStrings& list) const {
    list.clear();
    list.reserve(sections_.size());
    for (const std::uint32_t at : SortedOrder())
        list.emplace_back(NameOf(sections_[at]));
}

void TFastIniFile::ReadSectionValues(std::string_view section, TStrings& list) const {
    list.clear();
    if (const TFastIniSection* found = FindSection(section))
        found->ReadNameValues(text_, list);
}

void TFastIniFile::EraseSection(std::string_view section) {
    // The section's name and keys stay in text_; only the entry and its items are removed.
    if (const std::size_t at = FindEntry(section); at != TFoldedNameIndex::npos)
        RemoveEntry(at);
}

void TFastIniFile::DeleteKey(std::string_view section, std::string_view key) {
    const std::size_t at = FindEntry(section);
    if (at == TFoldedNameIndex::npos || !sections_[at].section)
        return;
    // A section left with no keys is removed entirely, so ReadSections no longer lists it.
    if (sections_[at].section->DeleteKey(text_, key) && sections_[at].section->Count() == 0)
        RemoveEntry(at);
}

bool TFastIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TFastIniSection* found = FindSection(section);
    return found != nullptr && found->Find(text_, key).has_value();
}

} // namespace lumora
