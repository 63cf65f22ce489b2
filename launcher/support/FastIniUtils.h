#pragma once

#include "support/ConfigUtils.h"
#include "support/Utf16Text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// One section of a TFastIniFile: names sorted without regard to letter case. The first
// occurrence of a name keeps its value; later ones are refused. Names and values are places
// in the file's text, which every call is given, so a file of many short keys costs little
// more than its size.
class TFastIniSection {
  public:
    // Adds the line text[offset, offset + length): "name=value" (trimmed) or a line without
    // "=" (the whole line as the name, empty value). False when the name was already present.
    bool AddLine(std::string_view text, std::size_t offset, std::size_t length);
    std::optional<std::string_view> Find(std::string_view text, std::string_view name) const;
    bool DeleteKey(std::string_view text, std::string_view name);
    std::size_t Count() const { return items_.size(); }
    void ReadNames(std::string_view text, TStrings& list) const;
    void ReadNameValues(std::string_view text, TStrings& list) const;

    // Loading appends unsorted and sorts once at the end, so large files load in n log n.
    void BeginLoad() { loading_ = true; }
    void EndLoad(std::string_view text);

  private:
    struct Item {
        std::uint32_t name;
        std::uint32_t nameLength;
        std::uint32_t value;
        std::uint32_t valueLength;
    };
    static std::string_view NameOf(std::string_view text, const Item& item);
    static std::string_view ValueOf(std::string_view text, const Item& item);
    std::vector<Item>::const_iterator LowerBound(std::string_view text,
                                                 std::string_view name) const;
    // Sorts the items by name, the first occurrence of a name (the lowest place in the text)
    // first, and drops the repeats: repeats are dropped as the list fills, not at the end.
    void Compact(std::string_view text);

    std::vector<Item> items_; // sorted unless loading
    bool loading_ = false;
};

// INI file held wholly in memory with sorted sections and keys, found by binary search. Reads
// and writes of the language files go through it.
class TFastIniFile : public TCustomIniFile {
  public:
    // Loads the file when it exists. A file that is there but cannot be read (unreadable, too
    // large, not a file) is never replaced by Save.
    explicit TFastIniFile(std::string fileName);
    TFastIniFile() : TCustomIniFile({}) {}

    // Replaces everything with the parsed lines (nothing is trimmed before parsing).
    void SetStrings(const TStrings& lines);
    // Parses raw file bytes (UTF-8, or Windows-1252 when not valid UTF-8).
    void SetText(std::string_view bytes);
    // The file as written by UpdateFile, one entry a line.
    TStrings GetStrings() const;
    // Writes the file; false when FileName is empty, the file could not be read, or the
    // write failed.
    bool Save() const;
    bool Unreadable() const { return unreadable_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    void ReadSection(std::string_view section, TStrings& list) const override;
    void ReadSections(TStrings& list) const override;
    void ReadSectionValues(std::string_view section, TStrings& list) const override;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    void UpdateFile() override { Save(); }
    bool ValueExists(std::string_view section, std::string_view key) const override;

    const TFastIniSection* FindSection(std::string_view name) const;

  private:
    // A section's name as a place in text_, and its keys once it has any: a file of many
    // empty sections costs little more than its size.
    struct Entry {
        std::uint32_t name;
        std::uint32_t nameLength;
        std::unique_ptr<TFastIniSection> section;
    };
    std::string_view NameOf(const Entry& entry) const;
    std::vector<Entry>::iterator LowerBound(std::string_view name);
    std::vector<Entry>::const_iterator LowerBound(std::string_view name) const;
    bool Matches(std::vector<Entry>::const_iterator at, std::string_view name) const;
    TFastIniSection& FindOrAddSection(std::string_view name);
    void LoadValues();
    void ParseText(); // parses text_

    // Builds the sections line by line; lines before the first header have no section.
    class Parser {
      public:
        explicit Parser(TFastIniFile& file);
        void Line(std::string_view line); // a part of the file's text_
        void Finish();

      private:
        void Index(std::size_t entry);
        TFastIniFile& file_;
        // Open addressing over the sections read so far: position + 1, 0 for a free slot.
        std::vector<std::uint32_t> index_;
        Entry* current_ = nullptr;
    };

    // The file's text and every line written since; the sections point into it.
    std::string text_;
    std::vector<Entry> sections_; // sorted by folded name once loaded
    bool unreadable_ = false;
    TTextEncoding encoding_ = TTextEncoding::Bytes; // a UTF-16 file is saved as UTF-16
};

} // namespace lumora
