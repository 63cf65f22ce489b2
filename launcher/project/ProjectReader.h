#pragma once

#include "project/AutoRunTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class TAppIni;

// A value present in autorun.inf that could not be read, so its default was used.
struct TReadProblem {
    std::string Section;
    std::string Key;
    std::string Value;
    std::string Problem;
};

// A key the project loader read.
struct TReadKey {
    std::string Section;
    std::string Key;
};

// The typed reads of the project loader over a TAppIni. With a problem list attached it also
// notes values that fell back to their defaults; that costs extra reads but changes no result.
class TProjectReader {
  public:
    explicit TProjectReader(TAppIni& ini, std::vector<TReadProblem>* problems = nullptr);

    TAppIni& Ini() { return ini_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue);
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue);
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue);
    TColor ReadColor(const std::string& section, const std::string& key, TColor defaultValue);
    std::size_t ReadEnumIndex(const std::string& section, const std::string& key,
                              std::size_t defaultIndex, std::span<const std::string_view> names);
    template <class E, std::size_t N>
    E ReadEnum(const std::string& section, const std::string& key, E defaultValue,
               const std::array<std::string_view, N>& names) {
        return static_cast<E>(
            ReadEnumIndex(section, key, static_cast<std::size_t>(defaultValue), names));
    }
    // Comma text: the lines of the value joined with CR LF; defaultValue when the key is missing.
    std::string ReadStringList(const std::string& section, const std::string& key,
                               const std::string& defaultValue);
    // The five sub-keys of a font, each defaulting to the font's current value.
    void ReadFont(const std::string& section, const std::string& key, TAutoRunFont& font);
    // A collection's member count; bounded so a wild count cannot exhaust memory.
    std::int32_t ReadCount(const std::string& section, const std::string& key,
                           std::int32_t defaultValue);

    void NoteProblem(const std::string& section, const std::string& key, std::string problem);

    // With a list attached, every key the loader asks for is added to it (section, key), so a
    // checker can tell the keys of the file that the launcher never reads.
    void RecordReads(std::vector<TReadKey>* reads) { reads_ = reads; }

  private:
    bool Checking() const { return problems_ != nullptr; }
    std::string RawValue(const std::string& section, const std::string& key);
    // value, cut to kMaxProjectTextBytes (at a character boundary); a cut is logged and noted.
    std::string Bounded(const std::string& section, const std::string& key, std::string value);
    bool IntegerFellBack(const std::string& section, const std::string& key, std::int32_t result,
                         std::int32_t defaultValue);

    void NoteRead(const std::string& section, const std::string& key);

    TAppIni& ini_;
    std::vector<TReadProblem>* problems_;
    std::vector<TReadKey>* reads_ = nullptr;
};

// A text of the file (a title, a description, a path) longer than this many bytes is cut:
// a window cannot show more, and laying out megabytes of one line freezes it.
inline constexpr std::size_t kMaxProjectTextBytes = 4096;

// Members beyond this many are not created for any one collection of the file.
inline constexpr std::int32_t kMaxCollectionCount = 256;

} // namespace lumora
