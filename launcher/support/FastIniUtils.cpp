#include "support/FastIniUtils.h"

#include "support/TextUtils.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace lumora {

namespace {

// Language files stay far below this; larger files are treated as unreadable.
constexpr std::size_t kMaxFastIniBytes = 256u << 20;
// Names and values are 32-bit places in the text.
constexpr std::size_t kMaxTextBytes = 0xFFFFFFFFu;

} // namespace

// --- TFastIniSection -------------------------------------------------------------------------

std::string_view TFastIniSection::NameOf(std::string_view text, const Item& item) {
    return text.substr(item.name, item.nameLength);
}

std::string_view TFastIniSection::ValueOf(std::string_view text, const Item& item) {
    return text.substr(item.value, item.valueLength);
}

std::vector<TFastIniSection::Item>::const_iterator
TFastIniSection::LowerBound(std::string_view text, std::string_view name) const {
    return std::lower_bound(items_.begin(), items_.end(), name,
                            [&](const Item& item, std::string_view key) {
                                return CompareFolded(NameOf(text, item), key) < 0;
                            });
}

void TFastIniSection::Compact(std::string_view text) {
    std::sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
        const int order = CompareFolded(NameOf(text, a), NameOf(text, b));
        return order != 0 ? order < 0 : a.name < b.name;
    });
    items_.erase(std::unique(items_.begin(), items_.end(),
                             [&](const Item& a, const Item& b) {
                                 return CompareFolded(NameOf(text, a), NameOf(text, b)) == 0;
                             }),
                 items_.end());
}

void TFastIniSection::EndLoad(std::string_view text) {
    loading_ = false;
    Compact(text);
}

bool TFastIniSection::AddLine(std::string_view text, std::size_t offset, std::size_t length) {
    const std::string_view line = text.substr(offset, length);
    std::string_view name = line;
    std::string_view value;
    if (const auto eq = line.find('='); eq != std::string_view::npos) {
        name = TrimBlanks(line.substr(0, eq));
        value = TrimBlanks(line.substr(eq + 1));
    }
    // An empty part is placed at its line, so that the places follow the file's order.
    const auto place = [&](std::string_view part) {
        return static_cast<std::uint32_t>(part.empty() ? offset : part.data() - text.data());
    };
    const Item item{place(name), static_cast<std::uint32_t>(name.size()), place(value),
                    static_cast<std::uint32_t>(value.size())};
    if (loading_) {
        if (items_.size() == items_.capacity()) {
            Compact(text);
            if (items_.size() * 2 > items_.capacity())
                items_.reserve(std::max<std::size_t>(16, items_.capacity() * 2));
        }
        items_.push_back(item);
        return true;
    }
    const auto at = LowerBound(text, name);
    if (at != items_.end() && CompareFolded(NameOf(text, *at), name) == 0)
        return false; // the first occurrence keeps its value; the new one is dropped
    items_.insert(at, item);
    return true;
}

std::optional<std::string_view> TFastIniSection::Find(std::string_view text,
                                                      std::string_view name) const {
    const auto at = LowerBound(text, name);
    if (at == items_.end() || CompareFolded(NameOf(text, *at), name) != 0)
        return std::nullopt;
    return ValueOf(text, *at);
}

bool TFastIniSection::DeleteKey(std::string_view text, std::string_view name) {
    const auto at = LowerBound(text, name);
    if (at == items_.end() || CompareFolded(NameOf(text, *at), name) != 0)
        return false;
    items_.erase(at);
    return true;
}

void TFastIniSection::ReadNames(std::string_view text, TStrings& list) const {
    list.clear();
    list.reserve(items_.size());
    for (const auto& item : items_)
        list.emplace_back(NameOf(text, item));
}

void TFastIniSection::ReadNameValues(std::string_view text, TStrings& list) const {
    list.clear();
    list.reserve(items_.size());
    for (const auto& item : items_) {
        std::string line(NameOf(text, item));
        line += '=';
        line += ValueOf(text, item);
        list.push_back(std::move(line));
    }
}

// --- TFastIniFile ----------------------------------------------------------------------------

TFastIniFile::TFastIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
    LoadValues();
}

void TFastIniFile::LoadValues() {
    if (FileName().empty())
        return;
    if (auto bytes = ReadFileBytes(FileName(), kMaxFastIniBytes)) {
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
    unreadable_ = std::filesystem::exists(FileName(), error) || error;
}

void TFastIniFile::SetText(std::string_view bytes) {
    text_ = DecodeFileText(bytes);
    ParseText();
}

void TFastIniFile::ParseText() {
    Parser parser(*this);
    if (text_.size() > kMaxTextBytes) {
        text_.clear(); // places in it would not fit
        parser.Finish();
        return;
    }
    ForEachLine(text_, [&](std::string_view line) { parser.Line(line); });
    parser.Finish();
}

void TFastIniFile::SetStrings(const TStrings& lines) {
    // The lines become one text, so that they are kept the same way as a file's lines.
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size();
    text_.clear();
    text_.shrink_to_fit();
    Parser parser(*this);
    if (total <= kMaxTextBytes) {
        text_.reserve(total); // no reallocation below: the views stay valid
        for (const auto& line : lines) {
            const std::size_t offset = text_.size();
            text_ += line;
            parser.Line(std::string_view(text_).substr(offset, line.size()));
        }
    }
    parser.Finish();
}

TFastIniFile::Parser::Parser(TFastIniFile& file) : file_(file) {
    file_.sections_.clear();
}

void TFastIniFile::Parser::Index(std::size_t entry) {
    const auto& sections = file_.sections_;
    if (sections.size() * 4 > index_.size() * 3) { // at most three quarters full
        index_.assign(std::max<std::size_t>(16, index_.size() * 2), 0);
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (i != entry)
                Index(i);
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = FoldedHash(file_.NameOf(sections[entry])) & mask;
    while (index_[slot] != 0)
        slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(entry + 1);
}

void TFastIniFile::Parser::Line(std::string_view line) {
    if (line.empty() || line.front() == ';')
        return;
    const auto place = [&](std::string_view part) {
        return static_cast<std::size_t>(part.data() - file_.text_.data());
    };
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        const std::string_view name = line.substr(1, line.size() - 2);
        const std::size_t mask = index_.size() - 1;
        for (std::size_t slot = index_.empty() ? 0 : FoldedHash(name) & mask;
             !index_.empty() && index_[slot] != 0; slot = (slot + 1) & mask) {
            if (CompareFolded(file_.NameOf(file_.sections_[index_[slot] - 1]), name) == 0) {
                current_ = nullptr; // a repeated header: its lines are lost
                return;
            }
        }
        file_.sections_.push_back({static_cast<std::uint32_t>(place(name)),
                                   static_cast<std::uint32_t>(name.size()), nullptr});
        Index(file_.sections_.size() - 1);
        current_ = &file_.sections_.back();
        return;
    }
    if (current_ == nullptr)
        return;
    if (!current_->section) {
        current_->section = std::make_unique<TFastIniSection>();
        current_->section->BeginLoad();
    }
    current_->section->AddLine(file_.text_, place(line), line.size());
}

void TFastIniFile::Parser::Finish() {
    for (auto& entry : file_.sections_)
        if (entry.section)
            entry.section->EndLoad(file_.text_);
    std::sort(file_.sections_.begin(), file_.sections_.end(), [&](const Entry& a, const Entry& b) {
        return CompareFolded(file_.NameOf(a), file_.NameOf(b)) < 0;
    });
}

TStrings TFastIniFile::GetStrings() const {
    TStrings lines;
    TStrings values;
    for (const auto& entry : sections_) {
        if (!entry.section || entry.section->Count() == 0)
            continue;
        lines.push_back("[" + std::string(NameOf(entry)) + "]");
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
        text += "\r\n";
    }
    return WriteFileAtomic(FileName(), EncodeText(text, encoding_));
}

std::string_view TFastIniFile::NameOf(const Entry& entry) const {
    return std::string_view(text_).substr(entry.name, entry.nameLength);
}

std::vector<TFastIniFile::Entry>::iterator TFastIniFile::LowerBound(std::string_view name) {
    return std::lower_bound(sections_.begin(), sections_.end(), name,
                            [&](const Entry& entry, std::string_view key) {
                                return CompareFolded(NameOf(entry), key) < 0;
                            });
}

std::vector<TFastIniFile::Entry>::const_iterator
TFastIniFile::LowerBound(std::string_view name) const {
    return std::lower_bound(sections_.begin(), sections_.end(), name,
                            [&](const Entry& entry, std::string_view key) {
                                return CompareFolded(NameOf(entry), key) < 0;
                            });
}

bool TFastIniFile::Matches(std::vector<Entry>::const_iterator at, std::string_view name) const {
    return at != sections_.end() && CompareFolded(NameOf(*at), name) == 0;
}

const TFastIniSection* TFastIniFile::FindSection(std::string_view name) const {
    const auto at = LowerBound(name);
    return Matches(at, name) ? at->section.get() : nullptr;
}

TFastIniSection& TFastIniFile::FindOrAddSection(std::string_view name) {
    auto at = LowerBound(name);
    if (!Matches(at, name)) {
        const std::size_t offset = text_.size();
        text_ += name;
        at = sections_.insert(at, {static_cast<std::uint32_t>(offset),
                                   static_cast<std::uint32_t>(name.size()), nullptr});
    }
    if (!at->section)
        at->section = std::make_unique<TFastIniSection>();
    return *at->section;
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
    if (text_.size() + section.size() + key.size() + value.size() + 1 > kMaxTextBytes)
        return; // no place for it in the text
    TFastIniSection& found = FindOrAddSection(section);
    const std::size_t offset = text_.size();
    text_ += key;
    text_ += '=';
    text_ += value;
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
    for (const auto& entry : sections_)
        list.emplace_back(NameOf(entry));
}

void TFastIniFile::ReadSectionValues(std::string_view section, TStrings& list) const {
    list.clear();
    if (const TFastIniSection* found = FindSection(section))
        found->ReadNameValues(text_, list);
}

void TFastIniFile::EraseSection(std::string_view section) {
    const auto at = LowerBound(section);
    if (Matches(at, section))
        sections_.erase(at);
}

void TFastIniFile::DeleteKey(std::string_view section, std::string_view key) {
    const auto at = LowerBound(section);
    if (!Matches(at, section) || !at->section)
        return;
    if (at->section->DeleteKey(text_, key) && at->section->Count() == 0)
        sections_.erase(at);
}

bool TFastIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TFastIniSection* found = FindSection(section);
    return found != nullptr && found->Find(text_, key).has_value();
}

} // namespace lumora
