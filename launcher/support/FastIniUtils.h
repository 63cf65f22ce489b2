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

// Names found by their folded hash: open addressing over positions in a list the owner keeps
// (position + 1 per slot, 0 for a free slot). The owner hands in a function that gives the
// name at a position, so the index costs four bytes a slot and no copy of any name. A short
// list is searched in order and has no slots, so many small sections stay small.
class TFoldedNameIndex {
  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The position holding name among count positions, or npos.
    template <class NameAt>
    std::size_t Find(std::string_view name, std::size_t count, const NameAt& nameAt) const;
    // Adds position (the name at it must not be present yet); count is how many positions
    // the owner holds, this one included.
    template <class NameAt>
    void Insert(std::size_t position, std::size_t count, const NameAt& nameAt);
    // Removes position; when it was not the last (last = count - 1), the last one moves into
    // its place, as the owner moves it in its list.
    template <class NameAt>
    void Remove(std::size_t position, std::size_t last, const NameAt& nameAt);
    void Clear() { slots_.clear(); }

  private:
    template <class NameAt> std::size_t SlotOf(std::size_t position, const NameAt& nameAt) const;
    template <class NameAt> void Rebuild(std::size_t count, const NameAt& nameAt);

    // The slots behind their count in one block: eight bytes in each section that has keys,
    // so a file of many one-key sections stays within its memory bound.
    class Slots {
      public:
        bool empty() const { return !block_; }
        std::size_t size() const { return block_ ? block_[0] : 0; }
        std::uint32_t& operator[](std::size_t slot) { return block_[slot + 1]; }
        std::uint32_t operator[](std::size_t slot) const { return block_[slot + 1]; }
        void assign(std::size_t count, std::uint32_t value);
        void clear() { block_.reset(); }

      private:
        std::unique_ptr<std::uint32_t[]> block_;
    };
    Slots slots_; // a power of two, at most half full
};

// One section of a TFastIniFile: names compared without regard to letter case and found by a
// hash index. The first occurrence of a name keeps its value; later ones are refused. Names and
// values are places in the file's text, which every call is given, so a file of many short
// keys costs little more than its size. Lists come out sorted by name.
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

  private:
    struct Item {
        std::uint32_t name;
        std::uint32_t nameLength;
        std::uint32_t value;
        std::uint32_t valueLength;
    };
    static std::string_view NameOf(std::string_view text, const Item& item);
    static std::string_view ValueOf(std::string_view text, const Item& item);
    // Positions of the items, sorted by name.
    std::vector<std::uint32_t> SortedOrder(std::string_view text) const;

    std::vector<Item> items_; // in no particular order
    TFoldedNameIndex index_;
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
    // The file's text as it was read (decoded; empty when too large), with what writes added.
    std::string_view Text() const { return text_; }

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
    std::size_t FindEntry(std::string_view name) const; // position in sections_ or npos
    TFastIniSection& FindOrAddSection(std::string_view name);
    void AddEntry(std::size_t nameOffset, std::size_t nameLength);
    void RemoveEntry(std::size_t position);
    // Positions of the sections, sorted by name.
    std::vector<std::uint32_t> SortedOrder() const;
    void LoadValues();
    void ParseText(); // parses text_
    void Clear();
    // Adds one line of text_ while loading: lines before the first header have no section, and
    // a repeated header's lines are lost.
    void LoadLine(std::string_view line, std::size_t& current);

    // The file's text and every line written since; the sections point into it.
    std::string text_;
    std::vector<Entry> sections_; // in no particular order
    TFoldedNameIndex sectionIndex_;
    bool unreadable_ = false;
    TTextEncoding encoding_ = TTextEncoding::Bytes; // a UTF-16 file is saved as UTF-16
};

} // namespace lumora
