#pragma once

#include <QStringView>

namespace morwick {

// Whether text can be laid out other than left to right. Text that holds a
// character that runs right to left may, laid out, put any of its characters
// anywhere along its rows, and a paragraph whose first strong character runs
// right to left has its rows set against the right edge.
namespace TextDirection {

// Whether the text may hold a character that runs right to left or reorders
// its neighbours (right-to-left letters, Arabic digits, embeddings,
// overrides and isolates that can turn right to left).
bool mayRunRightToLeft(QStringView text);

} // namespace TextDirection

} // namespace morwick
