#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumora {

using TStrings = std::vector<std::string>;

class EAppIniError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Abstract INI store. Reads never fail: a missing section or key gives the default. Writers
// refuse names and values that hold a line break.
class TCustomIniFile {
  public:
    explicit TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    virtual std::string ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const = 0;
    virtual void WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
    virtual std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                     std::int32_t defaultValue) const;
    virtual void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    virtual bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    virtual void WriteBool(std::string_view section, std::string_view key, bool value);
    virtual void ReadSection(std::string_view section, TStrings& list) const = 0;
    virtual void ReadSections(TStrings& list) const = 0;
    virtual void ReadSectionValues(std::string_view section, TStrings& list) const = 0;
    virtual void EraseSection(std::string_view section) = 0;
    virtual void DeleteKey(std::string_view section, std::string_view key) = 0;
    virtual void UpdateFile() = 0;
    virtual bool ValueExists(std::string_view section, std::string_view key) const;

  private:
    std::string fileName_;
};

// Converts like the integer reads of the INI classes: optional sign, then decimal digits or "$"
// and hexadecimal digits, 32-bit signed (hexadecimal with the top bit set is negative). A value
// of three or more characters starting with "0x"/"0X" is hexadecimal as well.
std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue);

// Reader that holds a whole file in memory: every line trimmed, the last of repeated sections
// and keys counts, names compared without regard to letter case. A repeated section starts
// its first occurrence over, a repeated key replaces the earlier line's value, and a repeated
// line without "=" is kept once, so a file's repeats cost no memory.
class TMemIniFile : public TCustomIniFile {
  public:
    explicit TMemIniFile(std::string fileName); // loads the file when it exists
    TMemIniFile() : TCustomIniFile({}) {}

    // Replaces the contents with the parsed text (raw file bytes, any encoding rule applies).
    void SetText(std::string_view bytes);
    void SetStrings(const TStrings& lines);
    TStrings GetStrings() const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    void ReadSection(std::string_view section, TStrings& list) const override;
    void ReadSections(TStrings& list) const override;
    void ReadSectionValues(std::string_view section, TStrings& list) const override;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    // Replaces the file; raises when that fails or when the file was there but unreadable.
    void UpdateFile() override;
    bool ValueExists(std::string_view section, std::string_view key) const override;

  private:
    // A line of a section as a place in text_: a file's line without its blanks at both ends
    // ("key = value" reads as "key=value") or, flagged kWritten, a "key=value" line as
    // WriteString was given it (split at its first "=", nothing trimmed).
    struct Line {
        std::uint32_t offset;
        std::uint32_t length; // with kWritten
    };
    static constexpr std::uint32_t kWritten = 0x80000000u;
    // What identifies a line: its key (folded when compared) or, without "=", its whole text.
    struct LineKey {
        bool keyed;
        std::string_view text;
    };
    struct Section {
        std::vector<Line> lines;
        // Open addressing over lines by LineKey: line number + 1, 0 for a free slot.
        std::vector<std::uint32_t> index;
        std::size_t indexed = 0;
    };
    // A section's name as a place in text_, and its lines once it has any: a file of many
    // empty sections costs little more than its size.
    struct SectionEntry {
        Line name;
        std::unique_ptr<Section> body;
    };
    std::string_view TextOf(Line line) const;
    LineKey KeyOf(Line line) const;
    std::string_view ValueOf(Line line) const; // the text after "=" of a keyed line
    std::string LineString(Line line) const;   // "key=value", or the line without "="
    std::optional<std::size_t> FindLine(const Section& section, LineKey key) const;
    void IndexLine(Section& section, std::size_t line);
    void ReindexLines(Section& section);
    Line AppendText(std::string_view text, bool written);
    const SectionEntry* FindSection(std::string_view name) const;
    SectionEntry* FindSection(std::string_view name);
    SectionEntry& AddSection(Line name);
    static Section& Body(SectionEntry& entry);
    void IndexSection(std::size_t section); // adds sections_[section] to sectionIndex_
    void PlaceSection(std::size_t section);
    // Adds the line or lets it replace the line of the same key; a repeated line without "="
    // is kept once.
    void AddLine(Section& section, Line line);
    // One line of text_ being parsed; blank lines and comments leave nothing behind.
    void ParseLine(SectionEntry*& current, std::string_view raw);
    void ParseText();
    void Reindex();

    // The file's text and every line written since: lines are places in it, so a file of
    // many short lines costs little more than its size.
    std::string text_;
    std::vector<SectionEntry> sections_;
    // Open addressing over sections_ by folded name: position + 1, 0 for a free slot.
    std::vector<std::uint32_t> sectionIndex_;
    bool unreadable_ = false; // the file is there but could not be read: UpdateFile refuses
};

// File read and written with the private-profile rules: the first matching section and key
// count, a value enclosed in matching quotes loses them, and every write updates the file at
// once (a failed write raises). The file is reread on every read.
class TIniFileEx : public TCustomIniFile {
  public:
    // createFolder: a write creates the file's folder when it is missing.
    explicit TIniFileEx(std::string fileName, bool createFolder = false)
        : TCustomIniFile(std::move(fileName)), createFolder_(createFolder) {}

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    void ReadSection(std::string_view section, TStrings& list) const override;
    void ReadSections(TStrings& list) const override;
    void ReadSectionValues(std::string_view section, TStrings& list) const override;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    void UpdateFile() override {}

  private:
    std::string LoadTextForUpdate() const;  // raises when the file is there but unreadable
    void SaveText(const std::string& text); // raises when the file cannot be written

    bool createFolder_;
};

// Settings facade that binds lazily to one INI source and turns every failure into the
// operation's default unless one of the two raise flags asks otherwise.
class TAppIni {
  public:
    TAppIni();
    ~TAppIni();
    TAppIni(const TAppIni&) = delete;
    TAppIni& operator=(const TAppIni&) = delete;

    bool UseRegistry() const { return useRegistry_; }
    void SetUseRegistry(bool value) { useRegistry_ = value; }
    bool IsRegistry() const { return useRegistry_; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& value); // a different name closes the store first
    bool InMemory() const { return inMemory_; }
    void SetInMemory(bool value) { inMemory_ = value; }
    std::uint32_t RootKey() const { return rootKey_; }
    void SetRootKey(std::uint32_t value) { rootKey_ = value; }
    bool RaiseOnError() const { return raiseOnError_; }
    void SetRaiseOnError(bool value) { raiseOnError_ = value; }
    bool RaiseOnOpenError() const { return raiseOnOpenError_; }
    void SetRaiseOnOpenError(bool value) { raiseOnOpenError_ = value; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    const std::string& RegistryKey() const { return registryKey_; }
    void SetRegistryKey(const std::string& value) { registryKey_ = value; }

    void Open(); // raises EAppIniError "No application key specified" without a source
    void Close();
    bool EnsureOpen();
    bool IsOpen() const { return reader_ != nullptr; }
    // Binds a reader that was prepared elsewhere (tests, fuzzers); closes the current one.
    void AttachReader(std::unique_ptr<TCustomIniFile> reader);
    TCustomIniFile* Reader() const { return reader_.get(); }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue);
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue);
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue);
    // Ordinal of the member named by the value (ASCII letters without regard to case).
    int ReadEnum(std::string_view section, std::string_view key, int defaultValue,
                 std::span<const std::string_view> names);
    template <class E>
    E ReadEnum(std::string_view section, std::string_view key, E defaultValue,
               std::span<const std::string_view> names) {
        return static_cast<E>(ReadEnum(section, key, static_cast<int>(defaultValue), names));
    }
    bool WriteEnum(std::string_view section, std::string_view key,
                   std::span<const std::string_view> names, int value);
    // Missing key: the default unchanged; otherwise the value split by SplitDelimited.
    std::string ReadStringList(std::string_view section, std::string_view key,
                               std::string_view defaultValue);
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    bool ValueExists(std::string_view section, std::string_view key);

    // Registry mode keeps its keys in an INI file under the user's configuration folder; this
    // is its path for the current RootKey and RegistryKey.
    std::string RegistryFileName() const;

  private:
    template <class T, class F> T Guard(T failValue, F&& operation);

    std::unique_ptr<TCustomIniFile> reader_;
    bool useRegistry_ = false;
    std::string fileName_;
    bool inMemory_ = false;
    std::uint32_t rootKey_ = 0;
    bool raiseOnError_ = false;
    bool raiseOnOpenError_ = false;
    bool readOnly_ = false;
    std::string registryKey_ = "\\Software";
};

// The process-wide settings store for program settings; the launcher never binds it.
TAppIni& AppIni();

// Splits text into items separated by the delimiter or by blanks (quoted items keep theirs)
// and joins them with CR LF. Leading empty items leave no trace.
std::string SplitDelimited(std::string_view text, char delimiter, char quote);

// What a split did that its text's author may not have meant.
struct TSplitNotes {
    bool PartsWithoutDelimiter = false; // two items followed each other without the delimiter
    bool UnclosedQuote = false;         // a quoted item never closed: its last character went
};

// The same split with no item dropped, an empty first one included (language-file values).
// notes, when given, tells what the split did silently.
std::string SplitDelimitedKeepEmpty(std::string_view text, char delimiter, char quote,
                                    TSplitNotes* notes = nullptr);

} // namespace lumora
