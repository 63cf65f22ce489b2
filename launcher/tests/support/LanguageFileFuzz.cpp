// Language files come with the disc, written by translators' editors in any encoding (UTF-8,
// Windows-1252, UTF-16 with a byte-order mark): the bytes become a language file on disk and go
// through what the menu reads of one, its texts, its locale settings and the language list;
// then one text is written into it and must read back.
#include "support/NewLangUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace lumora;

namespace {

// One folder per process, on a memory file system when there is one; removed at exit.
const std::string& Folder() {
    static const std::string* const folder = [] {
        const std::string base = std::filesystem::is_directory("/dev/shm")
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        auto* name = new std::string(base + "/lang-fuzz-XXXXXX");
        if (::mkdtemp(name->data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(*folder, error);
        });
        return name;
    }();
    return *folder;
}

void Put(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& folder = Folder();
    // The same bytes as the chosen language and as the default it falls back to.
    Put(LanguageFileName(folder, "Fuzz"), bytes);
    Put(LanguageFileName(folder, "Default"), bytes);
    ResetLocalization(); // no cached file from the last input

    TLanguageFile file(folder);
    file.SetLanguage("Fuzz");
    for (const std::string_view key : LauncherConstants()) {
        const auto dot = key.find('.');
        const auto eq = key.find('=');
        if (dot == std::string_view::npos || eq == std::string_view::npos || dot > eq)
            continue;
        (void)file.ReadText(key.substr(0, dot), key.substr(dot + 1, eq - dot - 1), "x");
    }
    (void)ReadLocaleInfo(file, TLocaleInfo{});
    (void)ListLanguages(folder);

    const std::string text = "line one\r\nline two";
    if (file.WriteText("Fuzz section", "Fuzz key", text)) {
        ResetLocalization();
        TLanguageFile again(folder);
        again.SetLanguage("Fuzz");
        if (again.ReadText("Fuzz section", "Fuzz key", "") != text)
            std::abort();
    }
    ResetLocalization();
    return 0;
}
