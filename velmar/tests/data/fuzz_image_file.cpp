// Image files come from anywhere: parse them, decode the result, and check that the writer's
// text of the image parses back to the same bytes.
#include "data/CopyCodec.h"
#include "data/ImageFile.h"
#include "data/Validation.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmar;
    RadioImage image{};
    const std::size_t stored =
        ParseImageText(std::string_view(reinterpret_cast<const char*>(data), size), image);
    if (stored > kFileBytes) {
        std::abort();
    }
    RadioImage again{};
    if (ParseImageText(FormatImageText(image), again) != kFileBytes ||
        !std::equal(image.begin(), image.begin() + kFileBytes, again.begin())) {
        std::abort();
    }
    EditorContents contents;
    DecodeCopy(image, Copy::Low, contents);
    (void)ValidateAll(contents);
    (void)AdvisoryNotices(contents);
    RadioImage encoded = image;
    EncodeCopy(contents, Copy::Low, encoded);
    return 0;
}
