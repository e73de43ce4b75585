/*
 * Builds a QTextTable from a cmark table node in two passes over its rows: the first counts them,
 * because the table is created at its full size, and the second formats and fills the cells. The
 * inline content of a cell comes as runs from the caller's callback; the runs are made bold in a
 * header row and inserted through a cursor of the cell's own.
 */
#include "syntax/MarkdownTables.h"

#include <QTextCursor>
#include <QTextTable>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>

namespace morwick::MarkdownTables {

Qt::Alignment alignment(int column, const QList<char>& alignments)
{
    if (column < 0 || column >= alignments.size())
        return Qt::AlignLeading;
    switch (alignments[column]) {
    case 'c':
        return Qt::AlignHCenter;
    case 'r':
        return Qt::AlignRight;
    default:
        return Qt::AlignLeading;
    }
}

void insert(QTextCursor& cursor, cmark_node* table, const MarkdownRenderer::Style& style, const InlineRuns& runs)
{
    const double p = style.baseFont.pointSizeF();
    const int columns = std::max(1, int(cmark_gfm_extensions_get_table_columns(table)));
    QList<char> alignments;
    // Without a list the alignments stay empty, and alignment() then answers with the leading edge
    // for each column.
    if (const uint8_t* list = cmark_gfm_extensions_get_table_alignments(table)) {
        for (int c = 0; c < columns; ++c)
            alignments.append(char(list[c]));
    }
    int rows = 0;
    for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row))
        ++rows;
    rows = std::max(rows, 1);

    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderBrush(style.colors.tableRule);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    // Rounded to a whole number: at 12 points, 0.42 * 12 = 5.04 gives 5. The cells below are given
    // the same padding.
    format.setCellPadding(MarkdownRenderer::roundPoints(0.42 * p));
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setTopMargin(0.5 * p);
    format.setBottomMargin(0);
    QTextTable* text = cursor.insertTable(rows, columns, format);

    QTextCharFormat base;
    base.setFont(style.baseFont, QTextCharFormat::FontPropertiesAll);
    base.setForeground(style.colors.text);

    int r = 0;
    for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row), ++r) {
        const bool header = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
        cmark_node* cell = cmark_node_first_child(row);
        // Counts columns, not cell nodes: a short row goes on with a null cell, and nodes past the
        // last column are not read.
        for (int c = 0; c < columns; ++c) {
            QTextTableCell place = text->cellAt(r, c);
            QTextTableCellFormat cellFormat = place.format().toTableCellFormat();
            cellFormat.setBorder(1);
            cellFormat.setBorderBrush(style.colors.tableRule);
            cellFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cellFormat.setPadding(MarkdownRenderer::roundPoints(0.42 * p));
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignTop);
            if (header)
                cellFormat.setBackground(style.colors.tableHeaderFill);
            place.setFormat(cellFormat);

            QTextCursor at = place.firstCursorPosition();
            QTextBlockFormat paragraph;
            paragraph.setAlignment(alignment(c, alignments));
            // Adds 0.12 of the font size between lines, which is 1.44 at 12 points.
            paragraph.setLineHeight(0.12 * p, QTextBlockFormat::LineDistanceHeight);
            at.setBlockFormat(paragraph);
            QList<MarkdownRun> content;
            if (cell) {
                content = runs(cell);
                cell = cmark_node_next(cell);
            }
            // A cell without text gets one space, so that it still carries the base font and
            // colour. This is tested before the header case, so the space is not made bold.
            if (content.isEmpty() || MarkdownRun::length(content) == 0)
                content = {{QStringLiteral(" "), base}};
            else if (header)
                MarkdownRun::embolden(content);
            MarkdownRun::insert(at, content);
        }
    }
}

} // namespace morwick::MarkdownTables
