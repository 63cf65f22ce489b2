// Editor contents arrive as JSON from users' files: import them, run what a save runs, and
// check that an export imports back to the same contents.
#include "data/CopyCodec.h"
#include "data/EditorJson.h"
#include "data/Validation.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmar;
    EditorContents contents;
    if (EditorFromJson(std::string_view(reinterpret_cast<const char*>(data), size), contents)) {
        return 0;
    }
    (void)ValidateAll(contents);
    (void)AdvisoryNotices(contents);
    RadioImage image{};
    PrepareForWrite(contents, image);
    EditorContents back;
    if (EditorFromJson(EditorToJson(contents), back) || back != contents) {
        std::abort();
    }
    return 0;
}
