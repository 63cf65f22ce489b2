#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumora {

// Windows metafiles as pictures: converted to SVG text, which the window draws.

enum class TMetafileKind { None, Enhanced, Windows };

// What the bytes are, from their header: an enhanced metafile (EMR_HEADER with its " EMF"
// signature), a Windows metafile (with or without the placeable header), or neither.
TMetafileKind MetafileKindOf(std::string_view bytes);

// A metafile larger than this is refused unread.
inline constexpr std::size_t kMaxMetafileBytes = 16u << 20;
// SVG text longer than this is refused: the window would take too long to draw it.
inline constexpr std::size_t kMaxMetafileSvgBytes = 32u << 20;
// A conversion that takes longer is stopped.
inline constexpr std::chrono::milliseconds kMetafileTimeLimit{5000};

struct TMetafileSvg {
    std::string Svg;   // the picture as an SVG document when Error is empty
    std::string Error; // why there is none
};

// Converts the metafile in bytes to SVG in this process (for the fuzzer and the tests of the
// converters themselves); the sizes above are enforced, the time is not.
TMetafileSvg MetafileToSvg(std::string_view bytes);

// MetafileToSvg in a child process, so that a converter that crashes, runs away with memory or
// does not finish costs only the picture: after timeLimit the child is stopped, and its address
// space is limited to 1 GiB (except under AddressSanitizer, which reserves far more).
TMetafileSvg MetafileToSvgIsolated(std::string_view bytes,
                                   std::chrono::milliseconds timeLimit = kMetafileTimeLimit);

} // namespace lumora
