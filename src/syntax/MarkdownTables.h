#pragma once

#include "syntax/MarkdownRenderer.h"
#include "syntax/MarkdownRuns.h"

#include <functional>

class QTextCursor;
struct cmark_node;

namespace morwick {

// Lays out the tables of the Markdown preview: one text table per table,
// ruled, with a shaded bold header row and per-column alignment; rows that
// lack cells are completed with empty cells up to the table's columns.
namespace MarkdownTables {

using InlineRuns = std::function<QList<MarkdownRun>(cmark_node* cell)>;

// The paragraph alignment of a column: natural for left, none and unknown
// values and for a column outside the list; centred; right.
Qt::Alignment alignment(int column, const QList<char>& alignments);

// Inserts the table node at the cursor, which must stand in an empty block;
// afterwards the cursor stands in the empty block after the table.
void insert(QTextCursor& cursor, cmark_node* table, const MarkdownRenderer::Style& style, const InlineRuns& runs);

} // namespace MarkdownTables

} // namespace morwick
