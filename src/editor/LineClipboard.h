#pragma once

#include "textmodel/EditPlan.h"
#include "textmodel/Range.h"

#include <QList>
#include <QString>

#include <optional>

class QClipboard;
class QMimeData;

namespace morwick {

// Whole-line copy, cut and paste while no caret has a selection. A whole-line
// copy is plain text on the clipboard marked with a private MIME type whose
// presence alone tells a line paste from an ordinary one.
namespace LineClipboard {

// "com.morwick.macos.line-copy"; its value is "1" and is never read back.
QString lineType();

// Where a caret lands after a whole-line cut: the offset, in the text after
// the cut, where its block was removed, and its offset into the block.
struct CaretTarget {
    int location = 0;
    int column = 0;

    bool operator==(const CaretTarget&) const = default;
};

// The whole-line blocks of the carets (carets on one line or on consecutive
// lines share a block); none when there is no caret or any has a selection.
std::optional<QList<Range>> blocks(const QList<Range>& carets, const QString& text);
// The blocks' text, each ending with a line break (a line feed is added to a
// block that has none).
QString copyText(const QList<Range>& blocks, const QString& text);
// What a cut removes per block: the block, and for a last line without a
// break (not at the start of the text) also the break before it, so no empty
// line is left behind.
QList<Range> deletions(const QList<Range>& blocks, const QString& text);
QList<CaretTarget> caretTargets(const QList<Range>& carets, const QList<Range>& blocks, const QList<Range>& deletions);
// The empty carets for the targets in the text after the cut: at the same
// offset into the line that moved up, or at its end when it is shorter.
QList<Range> place(const QList<CaretTarget>& targets, const QString& textAfterCut);
// The starts of the carets' lines, each once.
QList<int> lineStarts(const QList<Range>& carets, const QString& text);

// The text edit of a whole-line "Cut": one caret per removed block, at its
// offset into the line that moves up. None when some caret has a selection or
// nothing would be removed (an empty text); the clipboard is written all the
// same when there are blocks.
std::optional<EditPlan> cut(const QList<Range>& carets, const QString& text);
// "Paste" of a line copy: the copied lines go above each caret's line, and
// every caret keeps its place in its line. None when some caret has a
// selection (an ordinary paste then runs) or the copy is empty.
std::optional<EditPlan> pasteLines(const QList<Range>& carets, const QString& text, const QString& lines);

// The clipboard's side: writes `lines` as plain text with the marker, and
// reads the plain text back only when the marker is there.
QMimeData* lineCopyData(const QString& lines);
void writeLineCopy(QClipboard* clipboard, const QString& lines);
std::optional<QString> lineCopy(const QMimeData* data);
std::optional<QString> lineCopy(const QClipboard* clipboard);

} // namespace LineClipboard
} // namespace morwick
