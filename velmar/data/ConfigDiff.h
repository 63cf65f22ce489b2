#pragma once

#include "EditorContents.h"
#include "RadioImage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmar {

// The settings and channel cells in which b differs from a, one line each, panel first and
// then the channels in table order: "Squelch Level: 3 -> 4", "Channel 7 TX Code: 88.5 Hz ->
// 023". Texts are compared as the radio would store them: trimmed, frequencies by value, the
// Radio ID by number, and a channel whose RX and TX are both 0 as empty whatever its other
// cells say. An empty list means the two are the same.
std::vector<std::string> DiffContents(const EditorContents& a, const EditorContents& b);

// The first address in [first, first + count) at which the images differ.
std::optional<std::size_t> FirstDifference(const RadioImage& a, const RadioImage& b,
                                           std::size_t first, std::size_t count);

} // namespace velmar
