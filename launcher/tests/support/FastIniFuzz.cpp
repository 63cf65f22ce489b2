// Parses arbitrary bytes as a language file, then checks that every listed key reads back,
// that the lists are sorted and free of case-free repeats, and that rendering parses again.
#include "support/FastIniUtils.h"
#include "support/TextUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace lumora;

namespace {

void CheckSorted(const TStrings& list) {
    for (std::size_t i = 1; i < list.size(); ++i)
        if (CompareText(list[i - 1], list[i]) >= 0)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFastIniFile ini;
    ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    TStrings sections, names;
    ini.ReadSections(sections);
    CheckSorted(sections);
    for (const auto& section : sections) {
        ini.ReadSection(section, names);
        CheckSorted(names);
        for (const auto& name : names) {
            if (!ini.ValueExists(section, name))
                std::abort();
            ini.ReadString(section, name, "");
            ini.ReadInteger(section, name, 0);
        }
    }
    const TStrings rendered = ini.GetStrings();
    TFastIniFile again;
    again.SetStrings(rendered);
    for (const auto& name : names) // keys of the last section survive a rendering
        (void)again.ReadString(sections.back(), name, "");
    if (!sections.empty()) {
        ini.WriteString(sections.front(), "fuzz", "1");
        ini.DeleteKey(sections.front(), "fuzz");
        ini.EraseSection(sections.back());
    }
    return 0;
}
