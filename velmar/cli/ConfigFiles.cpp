/*
 * Sorts command-line paths by extension and routes each kind to its reader or writer. Image files
 * go through the image-file routines, which fill both the editor contents and the raw image.
 * Editor contents go through JSON parsing on reading, and through validation plus an atomic write
 * on writing. Callers hand the image filled by ReadConfigFile back to WriteConfigFile, so a .bin
 * written after a .bin read starts from that file's bytes.
 */
#include "ConfigFiles.h"

#include "CliCommands.h"
#include "data/AtomicFile.h"
#include "data/CopyCodec.h"
#include "data/CsvImportReport.h"
#include "data/EditorJson.h"
#include "data/ImageFile.h"
#include "data/Validation.h"

#include <cctype>
#include <iostream>

namespace velmar::cli {
namespace {

// Editor contents are a few kilobytes; anything far larger is refused unread.
constexpr std::size_t kMaxJsonBytes = 1 << 20;

// Compares the tail byte by byte after case folding, so "RADIO.BIN" matches ".bin"; a text shorter
// than the suffix fails before any index could run below zero.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ReadBounded(const std::string& path, std::size_t limit,
                                       std::string& text) {
    // Asking for one byte past the limit is what lets the check below tell a file of exactly
    // 1048576 bytes, which is accepted, from a longer one, which is refused.
    if (auto failure = ReadFileStart(path, limit + 1, text)) {
        return failure;
    }
    if (text.size() > limit) {
        return "'" + path + "': too large";
    }
    return std::nullopt;
}

} // namespace

FileKind KindOf(const std::string& path) {
    if (EndsWithNoCase(path, ".bin")) {
        return FileKind::Bin;
    }
    if (EndsWithNoCase(path, ".json")) {
        return FileKind::Json;
    }
    if (EndsWithNoCase(path, ".csv")) {
        return FileKind::Csv;
    }
    return FileKind::Other;
}

std::optional<std::string> ReadConfigFile(const std::string& path, EditorContents& contents,
                                          RadioImage& image) {
    // Only a .bin fills image; a .json leaves it as the caller passed it.
    if (KindOf(path) == FileKind::Bin) {
        return OpenImageFile(path, image, contents);
    }
    if (KindOf(path) != FileKind::Json) {
        return "'" + path + "' is neither a .bin nor a .json file";
    }
    std::string text;
    if (auto failure = ReadBounded(path, kMaxJsonBytes, text)) {
        return failure;
    }
    if (auto failure = EditorFromJson(text, contents)) {
        return "'" + path + "': " + *failure;
    }
    return std::nullopt;
}

SaveOutcome WriteConfigFile(const std::string& path, const EditorContents& contents,
                            RadioImage& image) {
    if (KindOf(path) == FileKind::Bin) {
        return SaveEditorToFile(contents, path, image);
    }
    if (KindOf(path) != FileKind::Json) {
        return {SaveOutcome::Kind::WriteFailed,
                "'" + path + "' is neither a .bin nor a .json file"};
    }
    // Invalid contents are refused before anything touches the disk.
    if (auto message = ValidateAll(contents)) {
        return {SaveOutcome::Kind::Invalid, std::move(*message)};
    }
    if (auto failure = WriteFileAtomically(path, EditorToJson(contents))) {
        return {SaveOutcome::Kind::WriteFailed, std::move(*failure)};
    }
    return {};
}

std::optional<std::string> ReadCsvFile(const std::string& path, std::string& text) {
    // The namespace qualifier is needed: unqualified, the name would find this function itself and
    // recurse.
    return velmar::ReadCsvFile(path, text);
}

int FileError(const std::string& message) {
    std::cerr << "velmar-cli: " << message << '\n';
    return kExitUsage;
}

} // namespace velmar::cli
