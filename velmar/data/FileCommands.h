#pragma once

#include "EditorContents.h"
#include "RadioImage.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmar {

// Open: loads the file into the image and decodes the low copy into the editor. On failure
// returns the file error; image and editor are then unchanged.
std::optional<std::string> OpenImageFile(const std::string& path, RadioImage& image,
                                         EditorContents& contents);

// Save and Save as, once the path is known: validate, encode the low copy into the image,
// write the file. Nothing is written when the validation fails.
struct SaveOutcome {
    enum class Kind { Saved, Invalid, WriteFailed };
    Kind kind = Kind::Saved;
    std::string message; // the validation message or the file error
};
SaveOutcome SaveEditorToFile(const EditorContents& contents, const std::string& path,
                             RadioImage& image);

// A file name chosen without an extension gets extension (".bin", ".csv"); a name with one keeps
// it. The extension is what follows the last dot of the name's last part, so "notes." and
// "folder.d/name" have none and ".hidden" has one.
std::string WithDefaultExtension(std::string path, std::string_view extension);

} // namespace velmar
