#pragma once

#include "support/ConfigUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lumora {

// One section of a TFastIniFile: values in insertion order, names sorted without regard to
// letter case. The first occurrence of a name keeps its value; later ones are refused.
class TFastIniSection {
  public:
    // Adds "name=value" (trimmed) or a line without "=" (the whole line as the name, empty
    // value). False when the name was already present.
    bool AddLine(std::string_view line);
    const std::string* Find(std::string_view name) const;
    bool DeleteKey(std::string_view name);
    std::size_t Count() const { return names_.size(); }
    void ReadNames(TStrings& list) const;
    void ReadNameValues(TStrings& list) const;

    // Loading appends unsorted and sorts once at the end, so large files load in n log n.
    void BeginLoad() { loading_ = true; }
    void EndLoad();

  private:
    struct Name {
        std::string folded;
        std::string name;
        std::uint32_t value;
    };
    // While loading, the names seen so far by their position in names_, so a repeated name
    // is refused at once instead of being kept until the sort.
    struct LoadHash {
        const std::vector<Name>* names;
        std::size_t operator()(std::uint32_t i) const;
    };
    struct LoadEqual {
        const std::vector<Name>* names;
        bool operator()(std::uint32_t a, std::uint32_t b) const;
    };
    using LoadIndex = std::unordered_set<std::uint32_t, LoadHash, LoadEqual>;

    std::vector<Name>::const_iterator LowerBound(const std::string& folded) const;
    bool Insert(std::string_view name, std::string_view value);

    TStrings values_;
    std::vector<Name> names_;
    bool loading_ = false;
    std::unique_ptr<LoadIndex> loadIndex_;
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
    struct Entry {
        std::string folded;
        std::string name;
        std::unique_ptr<TFastIniSection> section;
    };
    std::vector<Entry>::iterator LowerBound(const std::string& folded);
    std::vector<Entry>::const_iterator LowerBound(const std::string& folded) const;
    TFastIniSection& FindOrAddSection(std::string_view name);
    void LoadValues();

    // Builds the sections line by line; lines before the first header have no section.
    class Parser {
      public:
        explicit Parser(TFastIniFile& file);
        void Line(std::string_view line);
        void Finish();

      private:
        TFastIniFile& file_;
        std::unordered_set<std::string> index_;
        TFastIniSection* current_ = nullptr;
    };

    std::vector<Entry> sections_; // sorted by folded name
    bool unreadable_ = false;
};

} // namespace lumora
