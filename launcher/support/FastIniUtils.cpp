#include "support/FastIniUtils.h"

#include "support/TextUtils.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unordered_set>

namespace lumora {

namespace {

// Language files stay far below this; larger files are treated as unreadable.
constexpr std::size_t kMaxFastIniBytes = 256u << 20;

} // namespace

// --- TFastIniSection -------------------------------------------------------------------------

std::vector<TFastIniSection::Name>::const_iterator
TFastIniSection::LowerBound(const std::string& folded) const {
    return std::lower_bound(
        names_.begin(), names_.end(), folded,
        [](const Name& entry, const std::string& key) { return entry.folded < key; });
}

std::size_t TFastIniSection::LoadHash::operator()(std::uint32_t i) const {
    return std::hash<std::string>{}((*names)[i].folded);
}

bool TFastIniSection::LoadEqual::operator()(std::uint32_t a, std::uint32_t b) const {
    return (*names)[a].folded == (*names)[b].folded;
}

bool TFastIniSection::Insert(std::string_view name, std::string_view value) {
    std::string folded = FoldCase(name);
    if (loading_) {
        if (!loadIndex_)
            loadIndex_ = std::make_unique<LoadIndex>(0, LoadHash{&names_}, LoadEqual{&names_});
        names_.push_back(
            {std::move(folded), std::string(name), static_cast<std::uint32_t>(values_.size())});
        if (!loadIndex_->insert(static_cast<std::uint32_t>(names_.size() - 1)).second) {
            names_.pop_back(); // the first occurrence keeps its value
            return false;
        }
        values_.emplace_back(value);
        return true;
    }
    const auto at = LowerBound(folded);
    if (at != names_.end() && at->folded == folded)
        return false; // the first occurrence keeps its value; the new one is dropped
    names_.insert(
        at, {std::move(folded), std::string(name), static_cast<std::uint32_t>(values_.size())});
    values_.emplace_back(value);
    return true;
}

void TFastIniSection::EndLoad() {
    loading_ = false;
    loadIndex_.reset();
    std::stable_sort(names_.begin(), names_.end(),
                     [](const Name& a, const Name& b) { return a.folded < b.folded; });
    // Stable sort keeps the first occurrence of each name in front of its repeats.
    names_.erase(std::unique(names_.begin(), names_.end(),
                             [](const Name& a, const Name& b) { return a.folded == b.folded; }),
                 names_.end());
}

bool TFastIniSection::AddLine(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return Insert(line, {});
    return Insert(TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1)));
}

const std::string* TFastIniSection::Find(std::string_view name) const {
    const std::string folded = FoldCase(name);
    const auto at = LowerBound(folded);
    if (at == names_.end() || at->folded != folded)
        return nullptr;
    return &values_[at->value];
}

bool TFastIniSection::DeleteKey(std::string_view name) {
    const std::string folded = FoldCase(name);
    const auto at = LowerBound(folded);
    if (at == names_.end() || at->folded != folded)
        return false;
    names_.erase(at); // its value stays behind unreferenced
    return true;
}

void TFastIniSection::ReadNames(TStrings& list) const {
    list.clear();
    list.reserve(names_.size());
    for (const auto& entry : names_)
        list.push_back(entry.name);
}

void TFastIniSection::ReadNameValues(TStrings& list) const {
    list.clear();
    list.reserve(names_.size());
    for (const auto& entry : names_)
        list.push_back(entry.name + "=" + values_[entry.value]);
}

// --- TFastIniFile ----------------------------------------------------------------------------

TFastIniFile::TFastIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
    LoadValues();
}

void TFastIniFile::LoadValues() {
    if (FileName().empty())
        return;
    auto bytes = ReadFileBytes(FileName(), kMaxFastIniBytes);
    if (bytes) {
        SetText(*bytes);
        return;
    }
    std::error_code error;
    unreadable_ = std::filesystem::exists(FileName(), error) || error;
}

void TFastIniFile::SetText(std::string_view bytes) {
    const std::string text = DecodeFileText(bytes);
    Parser parser(*this);
    ForEachLine(text, [&](std::string_view line) { parser.Line(line); });
    parser.Finish();
}

void TFastIniFile::SetStrings(const TStrings& lines) {
    Parser parser(*this);
    for (const auto& line : lines)
        parser.Line(line);
    parser.Finish();
}

TFastIniFile::Parser::Parser(TFastIniFile& file) : file_(file) {
    file_.sections_.clear();
}

void TFastIniFile::Parser::Line(std::string_view line) {
    if (line.empty() || line.front() == ';')
        return;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        const std::string_view name = line.substr(1, line.size() - 2);
        std::string folded = FoldCase(name);
        if (index_.contains(folded)) {
            current_ = nullptr; // a repeated header: its lines are lost
            return;
        }
        index_.insert(folded);
        auto section = std::make_unique<TFastIniSection>();
        section->BeginLoad();
        current_ = section.get();
        file_.sections_.push_back({std::move(folded), std::string(name), std::move(section)});
        return;
    }
    if (current_ != nullptr)
        current_->AddLine(line);
}

void TFastIniFile::Parser::Finish() {
    for (auto& entry : file_.sections_)
        entry.section->EndLoad();
    std::sort(file_.sections_.begin(), file_.sections_.end(),
              [](const Entry& a, const Entry& b) { return a.folded < b.folded; });
}

TStrings TFastIniFile::GetStrings() const {
    TStrings lines;
    TStrings values;
    for (const auto& entry : sections_) {
        if (entry.section->Count() == 0)
            continue;
        lines.push_back("[" + entry.name + "]");
        entry.section->ReadNameValues(values);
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
    return WriteFileAtomic(FileName(), text);
}

std::vector<TFastIniFile::Entry>::iterator TFastIniFile::LowerBound(const std::string& folded) {
    return std::lower_bound(
        sections_.begin(), sections_.end(), folded,
        [](const Entry& entry, const std::string& key) { return entry.folded < key; });
}

std::vector<TFastIniFile::Entry>::const_iterator
TFastIniFile::LowerBound(const std::string& folded) const {
    return std::lower_bound(
        sections_.begin(), sections_.end(), folded,
        [](const Entry& entry, const std::string& key) { return entry.folded < key; });
}

const TFastIniSection* TFastIniFile::FindSection(std::string_view name) const {
    const std::string folded = FoldCase(name);
    const auto at = LowerBound(folded);
    if (at == sections_.end() || at->folded != folded)
        return nullptr;
    return at->section.get();
}

TFastIniSection& TFastIniFile::FindOrAddSection(std::string_view name) {
    std::string folded = FoldCase(name);
    const auto at = LowerBound(folded);
    if (at != sections_.end() && at->folded == folded)
        return *at->section;
    auto section = std::make_unique<TFastIniSection>();
    auto& result = *section;
    sections_.insert(at, {std::move(folded), std::string(name), std::move(section)});
    return result;
}

std::string TFastIniFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
    if (const TFastIniSection* found = FindSection(section))
        if (const std::string* value = found->Find(key))
            return *value;
    return std::string(defaultValue);
}

void TFastIniFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return; // it would add lines of its own to the file
    std::string line(key);
    line += '=';
    line += value;
    FindOrAddSection(section).AddLine(line);
}

void TFastIniFile::ReadSection(std::string_view section, TStrings& list) const {
    list.clear();
    if (const TFastIniSection* found = FindSection(section))
        found->ReadNames(list);
}

void TFastIniFile::ReadSections(TStrings& list) const {
    list.clear();
    for (const auto& entry : sections_)
        list.push_back(entry.name);
}

void TFastIniFile::ReadSectionValues(std::string_view section, TStrings& list) const {
    list.clear();
    if (const TFastIniSection* found = FindSection(section))
        found->ReadNameValues(list);
}

void TFastIniFile::EraseSection(std::string_view section) {
    const std::string folded = FoldCase(section);
    const auto at = LowerBound(folded);
    if (at != sections_.end() && at->folded == folded)
        sections_.erase(at);
}

void TFastIniFile::DeleteKey(std::string_view section, std::string_view key) {
    const std::string folded = FoldCase(section);
    const auto at = LowerBound(folded);
    if (at == sections_.end() || at->folded != folded)
        return;
    if (at->section->DeleteKey(key) && at->section->Count() == 0)
        sections_.erase(at);
}

bool TFastIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TFastIniSection* found = FindSection(section);
    return found != nullptr && found->Find(key) != nullptr;
}

} // namespace lumora
