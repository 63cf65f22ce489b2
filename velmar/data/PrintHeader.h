#pragma once

#include "EditorContents.h"

#include <array>
#include <string>

namespace velmar {

inline constexpr std::size_t kPrintHeaderLineCount = 13;

// The settings lines at the top of a printed configuration, each a panel label and the
// control's text (empty without a selection), in the printed order.
std::array<std::string, kPrintHeaderLineCount> PrintHeaderLines(const EditorContents& contents);

} // namespace velmar
