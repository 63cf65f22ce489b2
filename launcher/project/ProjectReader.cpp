/*
 * Wraps an ini reader so every project value passes through one place that notes the key read,
 * caps text length and, while Checking() holds, records values that could not be parsed. Each
 * reader notes the key, reads it with the caller's default, then rereads it with a different
 * default to tell a real value from a fallback. Problems go to the optional problems_ list
 * together with the text found in the file, and cut texts are also logged. ReadFont and ReadCount
 * build on the plain readers, so their keys are noted and checked the same way.
 */
#include "project/ProjectReader.h"

#include "support/ConfigUtils.h"
#include "support/LauncherLogging.h"

#include <string_view>

namespace lumora {

TProjectReader::TProjectReader(TAppIni& ini, std::vector<TReadProblem>* problems)
    : ini_(ini), problems_(problems) {}

void TProjectReader::NoteProblem(const std::string& section, const std::string& key,
                                 std::string problem) {
    // Without a problem list nothing is recorded, and the raw value is not read at all.
    if (!problems_)
        return;
    // The entry keeps the text found under the key, read with an empty default, beside the
    // message.
    problems_->push_back({section, key, RawValue(section, key), std::move(problem)});
}

void TProjectReader::NoteRead(const std::string& section, const std::string& key) {
    if (reads_)
        reads_->push_back({section, key});
}

std::string TProjectReader::RawValue(const std::string& section, const std::string& key) {
    return ini_.ReadString(section, key, "");
}

bool TProjectReader::IntegerFellBack(const std::string& section, const std::string& key,
                                     std::int32_t result, std::int32_t defaultValue) {
    // A result that differs from the default, or a key that is absent, cannot be a fallback.
    if (result != defaultValue || !ini_.ValueExists(section, key))
        return false;
    // A readable value gives the same number whatever the default; a fallback follows it.
    const std::int32_t other = defaultValue == 0 ? 1 : 0;
    // Example: with default 5 and result 5, a reread with default 0 gives 0 for text such as "abc"
    // (a fallback) but 5 for the text "5". The text "0" with default 0 is reread with default 1,
    // gives 0, and is also readable.
    return ini_.ReadInteger(section, key, other) == other;
}

std::string TProjectReader::Bounded(const std::string& section, const std::string& key,
                                    std::string value) {
    if (value.size() <= kMaxProjectTextBytes)
        return value;
    std::size_t cut = kMaxProjectTextBytes;
    // Never leave half of a UTF-8 sequence behind.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut;
    const std::string problem = "longer than " + std::to_string(kMaxProjectTextBytes) +
                                " bytes; cut from " + std::to_string(value.size());
    // The cut is logged whether or not a problem list is kept, and the recorded value is the
    // shortened text.
    LogLine("Text cut: " + key + " " + problem);
    if (problems_)
        problems_->push_back({section, key, value.substr(0, cut), problem});
    value.resize(cut);
    return value;
}

std::string TProjectReader::ReadString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) {
    NoteRead(section, key);
    return Bounded(section, key, ini_.ReadString(section, key, defaultValue));
}

std::int32_t TProjectReader::ReadInteger(const std::string& section, const std::string& key,
                                         std::int32_t defaultValue) {
    NoteRead(section, key);
    const std::int32_t value = ini_.ReadInteger(section, key, defaultValue);
    // The fallback test rereads the key, so it runs only while Checking() holds.
    if (Checking() && IntegerFellBack(section, key, value, defaultValue))
        NoteProblem(section, key,
                    "not an integer; the default " + std::to_string(defaultValue) + " is used");
    return value;
}

bool TProjectReader::ReadBool(const std::string& section, const std::string& key,
                              bool defaultValue) {
    NoteRead(section, key);
    const bool value = ini_.ReadBool(section, key, defaultValue);
    const std::int32_t asInteger = defaultValue ? 1 : 0;
    // The bool is tested as an integer: default true passes 1 as both result and default, so a
    // reread with default 0 that returns 0 means the text was not a number. A value unlike the
    // default skips the test.
    if (Checking() && value == defaultValue && IntegerFellBack(section, key, asInteger, asInteger))
        NoteProblem(section, key,
                    std::string("not a number (0 is false, any other number true); the default ") +
                        (defaultValue ? "true" : "false") + " is used");
    return value;
}

TColor TProjectReader::ReadColor(const std::string& section, const std::string& key,
                                 TColor defaultValue) {
    NoteRead(section, key);
    const TColor value = ini_.ReadInteger(section, key, defaultValue);
    if (Checking() && IntegerFellBack(section, key, value, defaultValue))
        NoteProblem(section, key,
                    "not a colour number; the default " + std::to_string(defaultValue) +
                        " is used");
    return value;
}

std::size_t TProjectReader::ReadEnumIndex(const std::string& section, const std::string& key,
                                          std::size_t defaultIndex,
                                          std::span<const std::string_view> names) {
    NoteRead(section, key);
    const int value = ini_.ReadEnum(section, key, static_cast<int>(defaultIndex), names);
    // As with integers, a default result for a present key is reread with another index; getting
    // that index back means the text matched no name.
    if (Checking() && static_cast<std::size_t>(value) == defaultIndex &&
        ini_.ValueExists(section, key)) {
        const int other = defaultIndex == 0 ? 1 : 0;
        if (ini_.ReadEnum(section, key, other, names) == other) {
            std::string problem = "not one of";
            for (std::size_t i = 0; i < names.size(); ++i)
                problem += (i == 0 ? " " : ", ") + std::string(names[i]);
            problem += "; the default " + std::string(names[defaultIndex]) + " is used";
            NoteProblem(section, key, std::move(problem));
        }
    }
    // An index outside names, however ReadEnum produced it, gives the default index.
    if (value < 0 || static_cast<std::size_t>(value) >= names.size())
        return defaultIndex;
    return static_cast<std::size_t>(value);
}

std::string TProjectReader::ReadStringList(const std::string& section, const std::string& key,
                                           const std::string& defaultValue) {
    NoteRead(section, key);
    return Bounded(section, key, ini_.ReadStringList(section, key, defaultValue));
}

void TProjectReader::ReadFont(const std::string& section, const std::string& key,
                              TAutoRunFont& font) {
    const std::int32_t charSet = ReadInteger(section, key + ".CharSet", font.CharSet);
    // Example: a CharSet of 300 is reported, and 300 & 0xFF stores 44.
    if (charSet < 0 || charSet > 255)
        NoteProblem(section, key + ".CharSet", "outside 0 to 255; only its low byte is used");
    font.CharSet = static_cast<std::uint8_t>(charSet & 0xFF);
    font.Color = ReadColor(section, key + ".Color", font.Color);
    font.Size = ReadInteger(section, key + ".Size", font.Size);
    // A size below 1 is raised to 1 without a problem being noted.
    if (font.Size < 1)
        font.Size = 1;
    font.Name = ReadString(section, key + ".Name", font.Name);
    const std::string styleKey = key + ".Style";
    const std::string style = ReadString(section, styleKey, "");
    // An empty or absent style leaves font.Style as it was and is not reported.
    if (!style.empty()) {
        if (const auto styles = ParseFontStyle(style))
            font.Style = *styles;
        else
            NoteProblem(section, styleKey,
                        "not a list of fsBold, fsItalic, fsUnderline, fsStrikeOut after its first "
                        "character (write it without the closing bracket); the style is unchanged");
    }
}

std::int32_t TProjectReader::ReadCount(const std::string& section, const std::string& key,
                                       std::int32_t defaultValue) {
    const std::int32_t count = ReadInteger(section, key, defaultValue);
    // The count comes back as it was read; here it is only reported, and any limit is left to the
    // caller.
    if (count > kMaxCollectionCount)
        NoteProblem(section, key,
                    "more than " + std::to_string(kMaxCollectionCount) + "; only the first " +
                        std::to_string(kMaxCollectionCount) + " are read");
    return count;
}

} // namespace lumora
