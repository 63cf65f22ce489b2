#pragma once

#include "EditorContents.h"

#include <optional>
#include <string>
#include <vector>

namespace velmar {

// Checks the panel, then channels 1..32 column by column; returns the first failure's
// message for the caller to show, or nothing when everything passed.
std::optional<std::string> ValidateAll(const EditorContents& contents);

// Sub-band and channel-spacing notices. They never block a save or a write.
std::vector<std::string> AdvisoryNotices(const EditorContents& contents);

} // namespace velmar
