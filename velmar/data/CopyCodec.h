#pragma once

#include "EditorContents.h"
#include "RadioImage.h"

namespace velmar {

// Writes the editor contents into one copy of the image. Bytes the encoding does not own are
// left as they are, and so are the other eleven bytes of an empty channel's record.
void EncodeCopy(const EditorContents& contents, Copy copy, RadioImage& image);

// Both copies, then the high-copy header; done before a write to the radio.
void PrepareForWrite(const EditorContents& contents, RadioImage& image);

// Fills the whole editor from one copy of the image.
void DecodeCopy(const RadioImage& image, Copy copy, EditorContents& contents);

} // namespace velmar
