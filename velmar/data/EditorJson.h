#pragma once

#include "EditorContents.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmar {

// Editor contents as one JSON object: "settings" maps each panel label to the selected entry's
// text or null and "Radio ID" to its text; "channels" is an array of 32 objects keyed by the
// column headings.
std::string EditorToJson(const EditorContents& contents);

// Reads editor contents from JSON. A missing key means no selection or an empty text. On a
// malformed document, an unknown key or a list value that is not one of the list's entries,
// returns a message naming the key; contents is then unchanged.
std::optional<std::string> EditorFromJson(std::string_view text, EditorContents& contents);

} // namespace velmar
