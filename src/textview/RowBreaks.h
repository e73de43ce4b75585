#pragma once

#include <QStringView>

namespace morwick {

// Whether the rows of a wrapped paragraph above an edit break as they did:
// what lets an edit lay out again only the rows from the edited one on.
// Blanks are spaces and tabs. Each function looks only at the span it is
// given.
namespace RowBreaks {

// Whether a row can break at `at`, after a word: a blank before it and
// something else at it.
bool breaksAt(QStringView text, int at);
// Whether `text` breaks after a word between `from` and `to`.
bool breaksWithin(QStringView text, int from, int to);
// Whether the text of the row [from, to) keeps the row above it as it is
// through an edit at `at` (after the row): the row breaks after a word
// before the edit (and its reach), or it holds no blank at all, one word
// longer than a row, which no edit after it can make fit the row above.
bool keepsRowAbove(QStringView text, int from, int to, int at, int reach);
// Whether the row [from, to) was broken inside a word it could not hold, a
// word of ASCII letters, digits and underscores (between which no row ever
// breaks) running on past its end, and so breaks where it does through an
// edit at `at` past its end and the reach: the break depends only on the
// characters up to the first one of the next row.
bool brokenInsideWord(QStringView text, int from, int to, int at, int reach);

} // namespace RowBreaks

} // namespace morwick
