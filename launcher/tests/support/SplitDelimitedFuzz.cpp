// SplitDelimited and the language-file value coding on arbitrary text: nothing may crash, and
// a text without NUL decodes back to its lines joined with CR LF.
#include "support/ConfigUtils.h"
#include "support/FastIniUtils.h"
#include "support/NewLangUtils.h"
#include "support/TextUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)SplitDelimited(text, ',', '"');
    (void)SplitDelimited(text, ' ', '\'');
    (void)DecodeLangValue(text);
    if (text.find('\0') != std::string_view::npos)
        return 0;
    const std::string stored = EncodeLangValue(text);
    if (stored.find_first_of("\r\n") != std::string::npos)
        std::abort(); // a stored value must stay on one line
    const auto lines = SplitLines(text);
    std::string expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            expected += "\r\n";
        expected += lines[i];
    }
    if (DecodeLangValue(stored) != expected)
        std::abort();
    // The stored form survives a language file: one line, nothing to trim.
    TFastIniFile file;
    file.WriteString("S", "k", stored);
    if (file.ReadString("S", "k", "") != stored)
        std::abort();
    return 0;
}
