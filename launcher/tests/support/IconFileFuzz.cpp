// Loads arbitrary bytes with LoadIconFile as an icon file, a cursor file and a program (by
// position and by id), then checks that every icon that loads saves and reads back the same.
#include "support/MyIcons.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace lumora;

namespace {

// One folder per process, on a memory file system when there is one; removed at exit (the name
// is never freed, so the exit handler can still use it).
const std::string& Folder() {
    static const std::string* const folder = [] {
        const std::string base = std::filesystem::is_directory("/dev/shm")
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        auto* name = new std::string(base + "/icon-fuzz-XXXXXX");
        if (::mkdtemp(name->data()) == nullptr)
            std::abort();
        return name;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(*folder, error);
        });
        return true;
    }();
    (void)cleanup;
    return *folder;
}

void CheckRoundTrip(const TMyIcon& icon) {
    const int best = icon.BestImageIndex(16, 16);
    if (best < -1 || best >= static_cast<int>(icon.ImageCount()))
        std::abort();
    std::stringstream saved;
    icon.SaveToStream(saved);
    TMyIcon again;
    again.LoadFromStream(saved);
    if (again.ImageCount() != icon.ImageCount() || again.IsCursor() != icon.IsCursor())
        std::abort();
    for (std::size_t i = 0; i < icon.ImageCount(); ++i) {
        const TMyIconImage& a = *icon.Image(i);
        const TMyIconImage& b = *again.Image(i);
        if (a.ImageSize() != b.ImageSize() || a.Width() != b.Width() ||
            a.BitsPerPixel() != b.BitsPerPixel() ||
            !std::equal(a.ImageBytes(), a.ImageBytes() + a.ImageSize(), b.ImageBytes()))
            std::abort();
    }
}

void Load(const std::string& path, std::int64_t index) {
    TMyIcon icon;
    try {
        icon.LoadIconFile(path, index);
    } catch (const std::exception&) {
        return; // every refusal is an exception with a message; anything else would escape
    }
    CheckRoundTrip(icon);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string ico = Folder() + "/input.ico";
    const std::string cur = Folder() + "/input.CUR";
    const std::string exe = Folder() + "/input.exe";
    for (const std::string* path : {&ico, &cur, &exe}) {
        std::ofstream out(*path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Load(ico, 0);
    Load(cur, 0);
    // Positions 0 and 1, and an id taken from the last byte (the fixtures' ids are small).
    Load(exe, 0);
    Load(exe, 1);
    Load(exe, size == 0 ? -1 : -static_cast<std::int64_t>(data[size - 1] % 200) - 1);
    TMyIconImagePtr large, small;
    ExtractIconHandles(exe, 0, &large, &small);
    return 0;
}
