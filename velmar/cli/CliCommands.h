#pragma once

#include "data/EditorContents.h"
#include "data/RadioImage.h"

#include <optional>
#include <string>
#include <vector>

// Exit codes shared by every velmar-cli command.
namespace velmar::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // validation failed, transfer failed, login refused
inline constexpr int kExitUsage = 2;  // bad arguments, unreadable or unwritable files

using Args = std::vector<std::string>;

// Each command gets the arguments after its own name.
int RunShow(const Args& args);
int RunValidate(const Args& args);
int RunSave(const Args& args);
int RunRead(const Args& args);
int RunWrite(const Args& args);
int RunUsers(const Args& args);
int RunLogin(const Args& args);
int RunExportCsv(const Args& args);
int RunImportCsv(const Args& args);
int RunDiff(const Args& args);
// Draws the configuration's printed pages into a PDF file (built with the Qt page painter).
int RunPrint(const Args& args);

// Reads an image file (.bin) or editor contents (.json); the problem's text on failure.
std::optional<std::string> ReadEditorInput(const std::string& path, EditorContents& contents);

// Loads IN.bin for a write: its low copy's editor contents, validated, and the image made
// ready for the radio in prepared. The exit status when it cannot be written (reason printed).
std::optional<int> LoadImageToWrite(const std::string& path, RadioImage& image,
                                    EditorContents& contents, RadioImage& prepared);

// Prints "velmar-cli: <message>" and the hint to --help on stderr; returns kExitUsage.
int UsageError(const std::string& message);

} // namespace velmar::cli
