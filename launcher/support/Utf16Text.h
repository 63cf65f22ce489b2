#pragma once

#include <string>
#include <string_view>

namespace lumora {

// How a text file's bytes are stored: Windows editors save "Unicode" files as UTF-16 with a
// byte-order mark; everything else is UTF-8 or Windows-1252 (DecodeFileText).
enum class TTextEncoding { Bytes, Utf16LE, Utf16BE };

// The encoding announced by a UTF-16 byte-order mark at the start of bytes, else Bytes.
TTextEncoding Utf16MarkOf(std::string_view bytes);

// The UTF-8 text of UTF-16 bytes after their mark. Units that do not form characters (an odd
// last byte, an unpaired surrogate, a NUL) become U+FFFD and clear *lossless when given, so a
// writer knows that saving the text would change what the file says.
std::string DecodeUtf16Text(std::string_view bytes, TTextEncoding encoding,
                            bool* lossless = nullptr);

// Appends the UTF-8 sequence of code point cp.
void AppendUtf8(std::string& out, char32_t cp);

// The bytes of UTF-8 text stored in encoding: for UTF-16 with its mark. Bytes returns the text.
std::string EncodeText(std::string_view text, TTextEncoding encoding);

} // namespace lumora
