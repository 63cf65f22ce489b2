/*
 * Renders the editor's channel table for printing. PaintChannelPages draws on any paged device in
 * logical units scaled to the page width: the header lines sit in a grid on page one, and the
 * table, with its header row repeated, runs over as many pages as its rows need. Column widths are
 * measured from every cell's text first, then shrunk together when the table is too wide.
 * DrawChannelPagesPdf runs the same painting into a PDF writer backed by a memory buffer and
 * returns the bytes.
 */
#include "ChannelPages.h"

#include "grid/ChannelModel.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <vector>

namespace velmar {
namespace {

// The page is drawn in logical units: 780 across the printable width, whatever the device.
constexpr double kPageUnits = 780.0;
constexpr double kMargin = 15.0;
constexpr double kTableWidth = 750.0;
constexpr double kHeaderBlockHeight = 80.0; // the table starts this much lower on page one
constexpr double kCellPadding = 4.0;
constexpr int kFontUnits = 10;

// Column 0 is the row-number column, 1-based and indented by four spaces. Every other column maps
// to the model column one lower, and row r shows channel r + 1.
QString CellText(const EditorContents& contents, int row, int column) {
    if (column == 0) {
        return QStringLiteral("    %1").arg(row + 1);
    }
    return QString::fromStdString(
        contents.Cell(static_cast<std::size_t>(row) + 1, static_cast<Column>(column - 1)));
}

// Column 0 is the corner cell above the row numbers.
QString HeaderText(int column) {
    return column == 0 ? kChannelCornerText : ChannelHeaderText(static_cast<Column>(column - 1));
}

} // namespace

int PaintChannelPages(QPagedPaintDevice& device,
                      const std::array<std::string, kPrintHeaderLineCount>& headerLines,
                      const EditorContents& contents) {
    QPainter painter;
    if (!painter.begin(&device)) {
        return 0;
    }
    // One logical unit becomes width/780 device pixels; for example, a page 4680 pixels wide gives
    // a scale of 6. The page height is converted to logical units with the same factor.
    const double scale = device.width() / kPageUnits;
    const double pageHeight = device.height() / scale;
    painter.scale(scale, scale);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(kFontUnits);
    font.setStyleHint(QFont::SansSerif);
    painter.setFont(font);
    // Metrics on the painter's device; the painter's scale turns pixels into logical units.
    const QFontMetricsF metrics(font, &device);

    constexpr int kColumns = static_cast<int>(kColumnCount) + 1;
    constexpr int kRows = static_cast<int>(kRowCount);
    std::vector<double> widths(kColumns);
    for (int column = 0; column < kColumns; ++column) {
        double widest = metrics.horizontalAdvance(HeaderText(column));
        for (int row = 0; row < kRows; ++row) {
            widest = std::max(widest, metrics.horizontalAdvance(CellText(contents, row, column)));
        }
        // Each width is the widest of the header text and all the row texts in that column, plus 4
        // units of padding on each side.
        widths[static_cast<std::size_t>(column)] = widest + 2 * kCellPadding;
    }
    double total = 0;
    for (const double width : widths) {
        total += width;
    }
    // When the sum exceeds 750, every column shrinks by the same factor; a 900-unit total, for
    // example, scales each width by 750/900 ≈ 0.83. A narrower table keeps its natural widths and
    // is not stretched.
    if (total > kTableWidth) {
        for (double& width : widths) {
            width *= kTableWidth / total;
        }
    }
    const double rowHeight = metrics.height() + 6.0;

    auto drawRow = [&](double top, bool header, int row) {
        double left = kMargin;
        for (int column = 0; column < kColumns; ++column) {
            const QRectF cell(left, top, widths[static_cast<std::size_t>(column)], rowHeight);
            // Header cells and the row-number column get a light grey fill first, and the border
            // and text are drawn over it.
            if (header || column == 0) {
                painter.fillRect(cell, QColor(224, 224, 224));
            }
            painter.drawRect(cell);
            const QString text = header ? HeaderText(column) : CellText(contents, row, column);
            painter.drawText(cell.adjusted(kCellPadding, 0, -kCellPadding, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            left += cell.width();
        }
    };

    QPen pen(Qt::black);
    pen.setWidthF(0.5);
    painter.setPen(pen);
    int pages = 1;
    int row = 0;
    while (row < kRows) {
        double top = kMargin;
        if (pages == 1) {
            for (std::size_t i = 0; i < headerLines.size(); ++i) {
                // The header lines fill a grid four across, with line i in column i % 4 and row i
                // / 4. The sixth line (i = 5), for example, lands in column 1, row 1, with its box
                // starting at x 215, y 31.
                const double column = static_cast<double>(i % 4);
                const double line = static_cast<double>(i / 4);
                const QRectF rect(QPointF(15 + 200 * column, 15 + 16 * line),
                                  QPointF(150 + 200 * column, 35 + 16 * line));
                // A long value may run on towards the next column, 200 units on.
                painter.drawText(
                    rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                    QString::fromStdString(headerLines[i]));
            }
            // Only the first page reserves 80 units for the header block; later pages start their
            // table at the margin.
            top += kHeaderBlockHeight;
        }
        drawRow(top, true, -1);
        top += rowHeight;
        // Counts the rows that fit between the header row and the bottom margin, with a floor of
        // one, so each page takes at least one row and the loop always ends.
        const int fit = std::max(1, static_cast<int>((pageHeight - kMargin - top) / rowHeight));
        for (int count = 0; count < fit && row < kRows; ++count, ++row) {
            drawRow(top, false, row);
            top += rowHeight;
        }
        if (row < kRows) {
            // If the device cannot start another page, the remaining rows are dropped and the
            // pages drawn so far are returned.
            if (!device.newPage()) {
                break;
            }
            ++pages;
        }
    }
    painter.end();
    return pages;
}

ChannelPagesPdf
DrawChannelPagesPdf(const QPageLayout& layout, int resolution, const QString& creator,
                    const std::array<std::string, kPrintHeaderLineCount>& headerLines,
                    const EditorContents& contents) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ChannelPagesPdf pdf;
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Tervane T10"));
        writer.setCreator(creator);
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        pdf.pages = PaintChannelPages(writer, headerLines, contents);
    } // the writer finishes the document here
    // The buffer is read only after the writer's scope has closed. When painting failed, the bytes
    // stay empty to match pages = 0.
    if (pdf.pages > 0)
        pdf.bytes = buffer.data().toStdString();
    return pdf;
}

} // namespace velmar
