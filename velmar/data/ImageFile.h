#pragma once

#include "RadioImage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmar {

// Image files: the first kFileBytes bytes of the image as hexadecimal text, 34 lines of 16.

// The exact text of an image file.
std::string FormatImageText(const RadioImage& image);

// Reads up to kFileBytes hexadecimal values into image bytes 0, 1, ... and stops at the end of
// the text or at the first text that is not a number; later bytes keep their values. Each
// value keeps its low 8 bits. Returns how many bytes were stored.
std::size_t ParseImageText(std::string_view text, RadioImage& image);

// Reads at most maxBytes bytes from the start of a regular file; anything else (a folder, a
// FIFO, a device) is refused without blocking. On failure returns a message naming the file
// and the reason, and text is unchanged.
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes,
                                         std::string& text);

// Opens the file read-only and parses it into the image. A file that does not hold all
// kFileBytes values, or is larger than 1 MiB, is not an image and is refused. On failure
// returns a message naming the file and the reason, and the image is unchanged.
std::optional<std::string> LoadImageFile(const std::string& path, RadioImage& image);

// Writes the file through a temporary file in the same folder (synced, then renamed over the
// old one), so a failed save leaves the previous file whole. A file the user may not write is
// refused, not replaced. On failure returns a message naming the file and the reason.
std::optional<std::string> SaveImageFile(const std::string& path, const RadioImage& image);

} // namespace velmar
