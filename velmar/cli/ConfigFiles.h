#pragma once

#include "data/EditorContents.h"
#include "data/FileCommands.h"
#include "data/RadioImage.h"

#include <optional>
#include <string>

// Reading and writing the configuration files the commands take: image files (.bin),
// editor contents (.json) and channel lists (.csv).
namespace velmar::cli {

enum class FileKind { Bin, Json, Csv, Other };
FileKind KindOf(const std::string& path);

// A .bin (its copy decoded; image keeps the file's bytes) or a .json. Returns the file error.
std::optional<std::string> ReadConfigFile(const std::string& path, EditorContents& contents,
                                          RadioImage& image);

// Validates, then writes a .bin (encoded into image, so bytes the editor does not own stay as
// they were) or a .json, atomically.
SaveOutcome WriteConfigFile(const std::string& path, const EditorContents& contents,
                            RadioImage& image);

// The text of a CSV file, bounded in size.
std::optional<std::string> ReadCsvFile(const std::string& path, std::string& text);

// Prints "velmar-cli: <message>" on stderr and returns kExitUsage.
int FileError(const std::string& message);

} // namespace velmar::cli
