/*
 * Turns empty carets into whole-line edits and carries the copied lines through the clipboard.
 * Apart from the clipboard calls these are pure functions of the carets and the unedited text: the
 * blocks are found first, the copied text and the deletions are derived from them, and a cut or
 * paste is packed into an EditPlan that the caller applies. Carets have to come in ascending
 * order, because merging and duplicate removal look only at the previous entry. A private MIME
 * format stored beside the plain text lets a later paste recognise a line copy.
 */
#include "editor/LineClipboard.h"

#include "editor/TextLines.h"

#include <QClipboard>
#include <QMimeData>

#include <algorithm>

namespace morwick::LineClipboard {

QString lineType()
{
    return QStringLiteral("com.morwick.macos.line-copy");
}

std::optional<QList<Range>> blocks(const QList<Range>& carets, const QString& text)
{
    if (carets.isEmpty())
        return std::nullopt;
    if (std::any_of(carets.begin(), carets.end(), [](Range r) { return r.len != 0; }))
        return std::nullopt;
    const int length = int(text.size());
    QList<Range> result;
    for (const Range& caret : carets) {
        const Range block = TextLines::lineAt(text, std::min(caret.loc, length)).range();
        if (!result.isEmpty() && result.last().end() >= block.loc)
            result.last() = result.last().united(block);
        else
            result.append(block);
    }
    return result;
}

QString copyText(const QList<Range>& blocks, const QString& text)
{
    QString result;
    for (const Range& block : blocks) {
        result += text.mid(block.loc, block.len);
        // Without this line feed a copied last line would run into the line it is pasted above.
        if (!TextLines::endsWithBreak(block, text))
            result += u'\n';
    }
    return result;
}

QList<Range> deletions(const QList<Range>& blocks, const QString& text)
{
    const int length = int(text.size());
    QList<Range> result;
    for (const Range& block : blocks) {
        // In "ab\ncd" with the caret on the second line, the block is 3 to 5. The line before has
        // its content end at 2 and its end at 3, so the removal starts at 3 - 1 = 2 and leaves
        // "ab". Measuring the break this way also removes a longer one whole.
        if (block.loc > 0 && block.end() >= length && !TextLines::endsWithBreak(block, text)) {
            const TextLines::Span before = TextLines::lineAt(text, block.loc - 1);
            result.append(Range::fromBounds(block.loc - (before.end - before.contentsEnd), block.end()));
        } else {
            result.append(block);
        }
    }
    return result;
}

// The first caret inside a block supplies the column. Each location is moved left by the length of
// the earlier deletions: in "a\nbb\nc" with carets at 0 and 5, the deletions are 0 to 2 and 4 to
// 6, so the second target is 4 - 2 = 2, the end of the remaining "bb".
QList<CaretTarget> caretTargets(const QList<Range>& carets, const QList<Range>& blocks, const QList<Range>& deletions)
{
    QList<CaretTarget> result;
    int removedBefore = 0;
    const qsizetype count = std::min(blocks.size(), deletions.size());
    for (qsizetype i = 0; i < count; ++i) {
        const Range block = blocks[i];
        int c = block.loc;
        for (const Range& caret : carets) {
            if (caret.loc >= block.loc && caret.loc <= block.end()) {
                c = caret.loc;
                break;
            }
        }
        result.append({deletions[i].loc - removedBefore, c - block.loc});
        removedBefore += deletions[i].len;
    }
    return result;
}

QList<Range> place(const QList<CaretTarget>& targets, const QString& textAfterCut)
{
    const int length = int(textAfterCut.size());
    QList<Range> result;
    for (const CaretTarget& target : targets) {
        const int loc = std::clamp(target.location, 0, length);
        result.append(Range(std::min(loc + target.column, TextLines::lineAt(textAfterCut, loc).contentsEnd), 0));
    }
    return result;
}

QList<int> lineStarts(const QList<Range>& carets, const QString& text)
{
    const int length = int(text.size());
    QList<int> result;
    for (const Range& caret : carets) {
        const int start = TextLines::lineAt(text, std::min(caret.loc, length)).start;
        // Comparing with the last start is enough to drop duplicates while the carets ascend.
        if (result.isEmpty() || result.last() != start)
            result.append(start);
    }
    return result;
}

std::optional<EditPlan> cut(const QList<Range>& carets, const QString& text)
{
    const auto found = blocks(carets, text);
    if (!found)
        return std::nullopt;
    const QList<Range> removed = deletions(*found, text);
    const QList<CaretTarget> targets = caretTargets(carets, *found, removed);
    EditPlan plan;
    plan.actionName = QStringLiteral("Cut");
    for (qsizetype i = 0; i < removed.size(); ++i) {
        if (removed[i].len <= 0)
            continue;
        // The caret lands on the line that moves up into the block's place,
        // at its old column or that line's end: the line after the deletion,
        // whose content no other deletion touches.
        const int length = int(text.size());
        const TextLines::Span next = TextLines::lineAt(text, removed[i].end());
        // When the deletion reaches the end of the text no line moves up, so the column becomes 0.
        // Otherwise a caret at column 3 above a line "xy" stops at 2.
        const int room = removed[i].end() >= length ? 0 : next.contentsEnd - next.start;
        const int column = std::min(targets[i].column, room);
        // The edit count is read before the edit is appended, which makes it the index of the edit
        // this caret belongs to.
        plan.carets.append({Range(found->at(i).loc + targets[i].column, 0), int(plan.edits.size()), column, 0});
        plan.edits.append({removed[i], QString()});
    }
    if (plan.edits.isEmpty())
        return std::nullopt;
    return plan;
}

std::optional<EditPlan> pasteLines(const QList<Range>& carets, const QString& text, const QString& lines)
{
    if (carets.isEmpty() || lines.isEmpty())
        return std::nullopt;
    if (std::any_of(carets.begin(), carets.end(), [](Range r) { return r.len != 0; }))
        return std::nullopt;
    EditPlan plan;
    plan.actionName = QStringLiteral("Paste");
    for (int start : lineStarts(carets, text))
        plan.edits.append({Range(start, 0), lines});
    // An empty caret follows the text past insertions at or before it, so it
    // keeps its place in its line.
    for (const Range& caret : carets)
        plan.carets.append({caret, -1, 0, 0});
    return plan;
}

// The caller owns the returned object until it hands it to a clipboard, which takes ownership.
QMimeData* lineCopyData(const QString& lines)
{
    auto* data = new QMimeData;
    data->setText(lines);
    data->setData(lineType(), QByteArrayLiteral("1"));
    return data;
}

void writeLineCopy(QClipboard* clipboard, const QString& lines)
{
    if (clipboard)
        clipboard->setMimeData(lineCopyData(lines));
}

std::optional<QString> lineCopy(const QMimeData* data)
{
    // Text without the marker is refused here, which leaves it to an ordinary paste.
    if (!data || !data->hasFormat(lineType()) || !data->hasText())
        return std::nullopt;
    return data->text();
}

std::optional<QString> lineCopy(const QClipboard* clipboard)
{
    if (!clipboard)
        return std::nullopt;
    return lineCopy(clipboard->mimeData());
}

} // namespace morwick::LineClipboard
