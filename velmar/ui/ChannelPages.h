#pragma once

#include "data/EditorContents.h"
#include "data/PrintHeader.h"

#include <QString>
#include <string>

class QPagedPaintDevice;
class QPageLayout;

namespace velmar {

// Paints a configuration on the pages of a printer or PDF writer: the settings lines in four
// columns above the table on the first page, then the channel table with its header row on
// every page, as many pages as the rows need. Returns the number of pages, 0 when the device
// could not be painted on.
int PaintChannelPages(QPagedPaintDevice& device,
                      const std::array<std::string, kPrintHeaderLineCount>& headerLines,
                      const EditorContents& contents);

// The same pages as a PDF document in memory, for a writer that puts the file in place whole
// (a few pages of text). pages is 0 (and the bytes empty) when nothing could be drawn.
struct ChannelPagesPdf {
    std::string bytes;
    int pages = 0;
};
ChannelPagesPdf
DrawChannelPagesPdf(const QPageLayout& layout, int resolution, const QString& creator,
                    const std::array<std::string, kPrintHeaderLineCount>& headerLines,
                    const EditorContents& contents);

} // namespace velmar
