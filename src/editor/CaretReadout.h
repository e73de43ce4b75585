#pragma once

#include "core/LineIndex.h"
#include "textmodel/Range.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace morwick {

// The status bar's short English texts for the caret ("Line 3, Column 2 ·
// 1 word") and for a selection ("3 lines, 40 words, 212 characters
// selected"). Counts are grouped in threes with commas whatever the user's
// locale; line and column numbers are not grouped.
namespace CaretReadout {

// The document's word count, passed only for documents whose words are
// counted; the count is unknown until it has been taken.
struct Words {
    std::optional<qsizetype> count;
};

// "1,024 characters": the count with grouping, a space, the noun, and "s"
// unless the count is exactly 1.
QString counted(qsizetype n, const QString& noun);

QString describe(LineIndex::Position caret, const std::optional<Words>& words);
QString describe(Range selection, QStringView text, const LineIndex::Starts& starts, const std::optional<Words>& words);
// The same, with the positions of the selection's two ends already known.
QString describe(Range selection, LineIndex::Position start, LineIndex::Position end, QStringView text,
                 const std::optional<Words>& words);

} // namespace CaretReadout
} // namespace morwick
