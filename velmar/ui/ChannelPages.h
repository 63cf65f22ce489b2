#pragma once

#include "data/EditorContents.h"
#include "data/PrintHeader.h"

class QPagedPaintDevice;

namespace velmar {

// Paints a configuration on the pages of a printer or PDF writer: the settings lines in four
// columns above the table on the first page, then the channel table with its header row on
// every page, as many pages as the rows need. Returns the number of pages, 0 when the device
// could not be painted on.
int PaintChannelPages(QPagedPaintDevice& device,
                      const std::array<std::string, kPrintHeaderLineCount>& headerLines,
                      const EditorContents& contents);

} // namespace velmar
