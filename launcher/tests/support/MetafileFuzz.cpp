// Converts arbitrary bytes as a metafile to SVG in this process (the converters' crashes, leaks,
// runaway allocations and hangs show here); the result is an error or SVG within its bound.
#include "support/MetafileSvg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const TMetafileSvg result = MetafileToSvg(bytes);
    if (result.Error.empty() == result.Svg.empty() || result.Svg.size() > kMaxMetafileSvgBytes)
        std::abort();
    return 0;
}
