/*
 * Joins file loading and saving, the copy codec and validation into the Open and Save commands,
 * always through the low copy of the image. Also adds a default extension to a file name chosen
 * without one.
 */
#include "FileCommands.h"

#include "CopyCodec.h"
#include "ImageFile.h"
#include "Validation.h"

namespace velmar {

std::optional<std::string> OpenImageFile(const std::string& path, RadioImage& image,
                                         EditorContents& contents) {
    if (auto failure = LoadImageFile(path, image)) {
        return failure;
    }
    DecodeCopy(image, Copy::Low, contents);
    return std::nullopt;
}

SaveOutcome SaveEditorToFile(const EditorContents& contents, const std::string& path,
                             RadioImage& image) {
    if (auto message = ValidateAll(contents)) {
        return {SaveOutcome::Kind::Invalid, std::move(*message)};
    }
    // Encoding happens before the write, so on WriteFailed the image already holds the new
    // contents.
    EncodeCopy(contents, Copy::Low, image);
    if (auto failure = SaveImageFile(path, image)) {
        return {SaveOutcome::Kind::WriteFailed, std::move(*failure)};
    }
    return {};
}

std::string WithDefaultExtension(std::string path, std::string_view extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // dot >= nameStart ignores dots in folder names, and dot + 1 < size ignores a trailing dot.
    // For example, "dir.x/file" becomes "dir.x/file.bin".
    const bool hasExtension = dot != std::string::npos && dot >= nameStart && dot + 1 < path.size();
    if (!hasExtension) {
        path += extension;
    }
    return path;
}

} // namespace velmar
