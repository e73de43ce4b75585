// Edits: the storage hands each processed edit to its layouts, which shift
// their paragraphs, colours and heights and carry the laid-out pieces the
// edit did not touch, so that a keystroke lays out again only the rows or
// pieces beside it, however long its paragraph.

#include "textview/LayoutManager.h"

#include "textview/RowBreaks.h"
#include "textview/TextDirection.h"
#include "textmodel/TextStorage.h"

#include <QTextLayout>

#include <algorithm>

namespace morwick {

namespace {

// Cuts a shaped, wrapped piece without hidden characters before its row
// `line` (not the first): the rows above become a piece of their own that
// keeps its row count, so an edit from that row on lays out again only the
// rows from there to the piece's end. Both keep their measures and lose the
// layout.
void splitBeforeLine(LaidOutParagraph& p, int k, int line)
{
    LaidOutParagraph::Piece& piece = p.pieces[size_t(k)];
    if (!piece.layout || !piece.hidden.empty() || line <= 0 || line >= piece.layout->lineCount())
        return;
    const int at = piece.layout->lineAt(line).textStart();
    if (at <= 0 || at >= piece.length)
        return;
    LaidOutParagraph::Piece tail;
    tail.start = piece.start + at;
    tail.length = piece.length - at;
    tail.visibleLength = tail.length;
    tail.rows = std::max(1, piece.rows - line);
    tail.width = piece.width;
    tail.measured = true;
    tail.lastUse = piece.lastUse;
    piece.length = at;
    piece.visibleLength = at;
    piece.rows = line;
    piece.layout.reset();
    p.pieces.insert(p.pieces.begin() + k + 1, std::move(tail));
}

// How the last piece of a short wrapped paragraph was cut for an edit.
enum class RowCut { None, AboveEditedRow, AtEditedRow };

// Cuts the last piece of a short wrapped paragraph (laid out, without hidden
// characters) for an edit at `rel` in its row `line`: before that row when
// the row above it was broken inside a word it could not hold, which the
// edit leaves as it is; else before the row above that one, when that row
// breaks after its first word before the edit: no text of the rows from
// there on can then move up into the rows kept, which keep their place and
// row count.
RowCut cutBeforeEditedRows(LaidOutParagraph& p, QStringView contents, int rel, int reach)
{
    const int k = int(p.pieces.size()) - 1;
    const LaidOutParagraph::Piece& piece = p.pieces[size_t(k)];
    if (!piece.layout || !piece.hidden.empty() || rel < piece.start)
        return RowCut::None;
    const int line = piece.lineHolding(rel - piece.start);
    // Text that can run right to left orders each row by the whole
    // paragraph: it is laid out whole.
    if (line < 1 || TextDirection::mayRunRightToLeft(contents))
        return RowCut::None;
    const int from = piece.start + piece.layout->lineAt(line - 1).textStart();
    const int to = piece.start + piece.layout->lineAt(line).textStart();
    if (RowBreaks::brokenInsideWord(contents, from, to, rel, reach)) {
        splitBeforeLine(p, k, line);
        return RowCut::AtEditedRow;
    }
    if (line < 2 || !RowBreaks::keepsRowAbove(contents, from, to, rel, reach))
        return RowCut::None;
    splitBeforeLine(p, k, line - 1);
    return RowCut::AboveEditedRow;
}

} // namespace

bool LayoutManager::carryInShortParagraph(int index, Paragraph& p, Range edited, int oldLength)
{
    // A short wrapped paragraph of several rows: the rows above the edited
    // ones keep their layout, and the edit lays out again only the rows from
    // the one above the edited row to the paragraph's end, however long the
    // paragraph. Cut only where a whole layout would break the same way.
    if (!wraps() || p.takesNoRoom || p.joinsPrevious || p.breakHidden)
        return false;
    const int start = m_storage->paragraphStart(index);
    const int contentsEnd = m_storage->paragraphContentsEnd(index);
    const QStringView contents = QStringView(m_storage->string()).mid(start, contentsEnd - start);
    const int delta = edited.len - oldLength;
    const int rel = edited.loc - start;
    if (contents.size() > LaidOutParagraph::LongParagraph || rel < 0 || rel + oldLength > p.contentsLength
        || int(contents.size()) != p.contentsLength + delta)
        return false;
    for (const Piece& piece : p.pieces) {
        if (!piece.hidden.empty())
            return false;
    }
    const RowCut cut = cutBeforeEditedRows(p, contents, rel, ShapingReach);
    if (!p.cutAtRows && cut == RowCut::None)
        return false;
    p.cutAtRows = true;
    // The edited piece and every one after it become one piece laid out
    // anew; an edit in the first word of a piece may move text up into the
    // row above, so it takes the piece before it too, unless that row was
    // broken inside a word the edit leaves as it is.
    int k0 = p.pieceAt(rel);
    if (k0 > 0 && cut != RowCut::AtEditedRow) {
        const Piece& piece = p.pieces[size_t(k0)];
        const Piece& before = p.pieces[size_t(k0) - 1];
        const int firstRowEnd = piece.layout && piece.layout->lineCount() > 1
            ? piece.start + piece.layout->lineAt(1).textStart()
            : piece.end();
        const bool brokenInWord = before.layout && before.layout->lineCount() > 0 && before.hidden.empty()
            && RowBreaks::brokenInsideWord(contents,
                                           before.start + before.layout->lineAt(before.layout->lineCount() - 1).textStart(),
                                           piece.start, rel, ShapingReach)
            && !TextDirection::mayRunRightToLeft(contents);
        if (!brokenInWord && !RowBreaks::keepsRowAbove(contents, piece.start, firstRowEnd, rel, ShapingReach))
            --k0;
    }
    for (Piece& piece : p.pieces) {
        if (piece.lastUse == 0)
            piece.lastUse = 1;
    }
    Piece fresh;
    fresh.start = p.pieces[size_t(k0)].start;
    fresh.length = int(contents.size()) - fresh.start;
    fresh.visibleLength = fresh.length;
    fresh.lastUse = FreshPiece;
    p.pieces.erase(p.pieces.begin() + k0, p.pieces.end());
    p.pieces.push_back(std::move(fresh));
    if (p.pieces.size() == 1)
        p.cutAtRows = false;
    p.contentsLength += delta;
    p.length += delta;
    estimatePieces(p);
    return true;
}

bool LayoutManager::carryInUnwrappedLine(int index, Paragraph& p, Range edited, int oldLength)
{
    // An unwrapped line: its pieces sit side by side, each laid out on its
    // own, so an edit lays out again only the piece it lands in (and the
    // next piece with a tab, when the edit moved it off its tab stops).
    // Text that may run right to left is ordered by the whole line: such a
    // line is laid out whole.
    if (wraps() || p.takesNoRoom || p.joinsPrevious || p.breakHidden || (p.isLong() && !p.cutBesideEdit))
        return false;
    const int start = m_storage->paragraphStart(index);
    const int contentsEnd = m_storage->paragraphContentsEnd(index);
    const QStringView contents = QStringView(m_storage->string()).mid(start, contentsEnd - start);
    const int delta = edited.len - oldLength;
    const int rel = edited.loc - start;
    // Past twice the long length the line is cut as long lines are.
    if (contents.size() > 2 * LaidOutParagraph::LongParagraph || rel < 0 || rel + oldLength > p.contentsLength
        || int(contents.size()) != p.contentsLength + delta
        || TextDirection::mayRunRightToLeft(contents.mid(rel, edited.len)))
        return false;
    for (const Piece& piece : p.pieces) {
        if (!piece.hidden.empty())
            return false;
    }
    if (!p.cutBesideEdit) {
        const Piece& whole = p.pieces.front();
        if (p.contentsLength <= LaidOutParagraph::EditedLinePiece || !whole.layout
            || whole.layout->lineCount() != 1 || TextDirection::mayRunRightToLeft(whole.layout->text()))
            return false;
        p.cutLaidOutLine(LaidOutParagraph::EditedLinePiece);
        p.cutBesideEdit = true;
    }
    if (!p.carryEdit(contents, rel, oldLength, edited.len, LaidOutParagraph::EditedLinePiece, ShapingReach))
        return false;
    p.unsettled = true;
    estimatePieces(p);
    return true;
}

void LayoutManager::processEditing(EditMask mask, Range editedRange, int changeInLength,
                                   const ParagraphChange& paragraphs)
{
    if (!m_storage)
        return;
    if (mask.testFlag(EditAction::Characters)) {
        if (m_heightsStale) {
            // Heights not made since they were last marked: they will be
            // made from the new text, and the view is drawn again whole.
            m_damage.pending = true;
            m_damage.whole = true;
        } else if (!m_damage.pending) {
            const bool oneParagraph = paragraphs.oldCount == 1 && paragraphs.newCount == 1;
            m_damage = PendingDamage{true,
                                     false,
                                     paragraphs.oldCount != paragraphs.newCount,
                                     paragraphs.first,
                                     paragraphs.newCount,
                                     heights().top(paragraphs.first + paragraphs.oldCount) - heights().top(paragraphs.first),
                                     oneParagraph ? editedRange.loc : -1,
                                     {},
                                     -1,
                                     true,
                                     {},
                                     -1};
            if (oneParagraph) {
                m_damage.mayRunRightToLeft = mayHaveRunRightToLeft(paragraphs.first, editedRange.loc,
                                                                   editedRange.len - changeInLength);
                // The glyphs before the edit as they are drawn now, to tell
                // once it is laid out whether they came out the same.
                const auto it = m_cache.find(paragraphs.first);
                const int rel = editedRange.loc - m_storage->paragraphStart(paragraphs.first);
                if (it != m_cache.end())
                    m_damage.glyphsBefore =
                        plainGlyphs(*it->second, rel - ShapingReach, rel, &m_damage.glyphsRowStart);
            }
        } else {
            // Several edits before the view looked: repaint from the first down.
            m_damage.shifts = true;
            m_damage.first = std::min(m_damage.first, paragraphs.first);
            m_damage.editAt = -1;
            m_damage.oldRows.clear();
            m_damage.oldRowsFrom = -1;
            m_damage.glyphsBefore.clear();
        }
        if (m_damage.editAt >= 0 && wraps()) {
            // The rows of the piece that held the edit, to tell which of them
            // the edit left as they were.
            const auto it = m_cache.find(paragraphs.first);
            if (it != m_cache.end() && (!it->second->isLong() || it->second->cutAtRows)
                && !it->second->takesNoRoom) {
                const Paragraph& p = *it->second;
                const Piece& piece =
                    p.pieces[size_t(p.pieceAt(editedRange.loc - m_storage->paragraphStart(paragraphs.first)))];
                if (piece.layout && piece.hidden.empty()) {
                    for (int n = 0; n < piece.layout->lineCount(); ++n) {
                        const QTextLine line = piece.layout->lineAt(n);
                        m_damage.oldRows.push_back(Range(piece.start + line.textStart(), line.textLength()));
                    }
                    m_damage.oldRowsFrom = piece.start;
                }
            }
        }
    }
    // Attributes changed along with characters: the view, which takes the
    // damage of the characters' edit, is drawn again whole. Attributes alone
    // leave no damage waiting for a later edit: the view is drawn again whole
    // at once (layoutInvalidated).
    if (mask.testFlag(EditAction::Attributes) && mask.testFlag(EditAction::Characters)) {
        m_damage.pending = true;
        m_damage.whole = true;
    }
    if (mask.testFlag(EditAction::Characters)) {
        const int oldLength = editedRange.len - changeInLength;
        m_foreground.edit(editedRange.loc, oldLength, editedRange.len);
        m_background.edit(editedRange.loc, oldLength, editedRange.len);
        m_emphasizedBackground.edit(editedRange.loc, oldLength, editedRange.len);
        const int shift = paragraphs.newCount - paragraphs.oldCount;
        // An edit inside one long paragraph keeps the pieces it did not touch.
        std::unique_ptr<Paragraph> carried;
        int carriedIndex = paragraphs.first;
        // An edit at the start of a paragraph counts the one before it as
        // edited too (its break might have changed); with the same breaks on
        // both sides it left that one as it was.
        std::unique_ptr<Paragraph> before;
        if (paragraphs.oldCount == 2 && paragraphs.newCount == 2 && !wraps()
            && editedRange.loc == m_storage->paragraphStart(paragraphs.first + 1)) {
            auto it = m_cache.find(paragraphs.first + 1);
            if (it != m_cache.end()
                && carryInUnwrappedLine(paragraphs.first + 1, *it->second, editedRange, oldLength)) {
                carried = std::move(it->second);
                carriedIndex = paragraphs.first + 1;
                auto previous = m_cache.find(paragraphs.first);
                if (previous != m_cache.end())
                    before = std::move(previous->second);
            }
        }
        if (paragraphs.oldCount == 1 && paragraphs.newCount == 1) {
            auto it = m_cache.find(paragraphs.first);
            if (it != m_cache.end() && !wraps()
                && carryInUnwrappedLine(paragraphs.first, *it->second, editedRange, oldLength)) {
                carried = std::move(it->second);
            } else if (it != m_cache.end() && (!it->second->isLong() || it->second->cutAtRows)
                       && carryInShortParagraph(paragraphs.first, *it->second, editedRange, oldLength)) {
                carried = std::move(it->second);
            } else if (it != m_cache.end() && it->second->isLong() && !it->second->cutBesideEdit
                       && !it->second->takesNoRoom
                       && !it->second->joinsPrevious && !it->second->breakHidden) {
                it->second->cutAtRows = false;
                Paragraph& p = *it->second;
                const int start = m_storage->paragraphStart(paragraphs.first);
                const int contentsEnd = m_storage->paragraphContentsEnd(paragraphs.first);
                const QStringView contents = QStringView(m_storage->string()).mid(start, contentsEnd - start);
                const int rel = editedRange.loc - start;
                if (contents.size() > LaidOutParagraph::LongParagraph && wraps() && rel >= 0
                    && rel <= p.contentsLength) {
                    // Wrapped, the rows above the edited one keep their place:
                    // only the rows from the edited one on are laid out again.
                    const int k = p.pieceAt(rel);
                    const Piece& piece = p.pieces[size_t(k)];
                    splitBeforeLine(p, k, piece.lineHolding(rel - piece.start));
                }
                // Pieces never shaped are told apart from those the edit makes.
                for (Piece& piece : p.pieces) {
                    if (piece.lastUse == 0)
                        piece.lastUse = 1;
                }
                if (contents.size() > LaidOutParagraph::LongParagraph
                    && p.carryEdit(contents, rel, oldLength, editedRange.len)) {
                    for (Piece& piece : p.pieces) {
                        if (piece.lastUse == 0)
                            piece.lastUse = FreshPiece;
                    }
                    carried = std::move(it->second);
                    estimatePieces(*carried);
                }
            }
        }
        if (shift == 0) {
            // No paragraph moved: only the edited ones are dropped.
            for (int i = 0; i < paragraphs.oldCount; ++i)
                m_cache.erase(paragraphs.first + i);
        } else {
            std::unordered_map<int, std::unique_ptr<Paragraph>> kept;
            kept.reserve(m_cache.size());
            for (auto& [index, p] : m_cache) {
                if (index < paragraphs.first)
                    kept.emplace(index, std::move(p));
                else if (index >= paragraphs.first + paragraphs.oldCount)
                    kept.emplace(index + shift, std::move(p));
            }
            m_cache = std::move(kept);
        }
        if (paragraphs.newCount > 100000 || m_heightsStale) {
            rebuildHeights();
        } else {
            std::vector<float> estimates;
            estimates.reserve(size_t(paragraphs.newCount));
            const int n = m_storage->paragraphCount();
            int previous = -1;
            const int last = std::min(n - 1, paragraphs.first + paragraphs.newCount);
            m_storage->paragraphs().forEachStart(paragraphs.first, last - paragraphs.first + 1, [&](int i, int start) {
                if (previous >= 0 && i <= paragraphs.first + paragraphs.newCount)
                    estimates.push_back(estimatedHeight(start - previous));
                previous = start;
            });
            if (int(estimates.size()) < paragraphs.newCount)
                estimates.push_back(estimatedHeight(m_storage->length() - previous));
            m_heights.replace(paragraphs.first, paragraphs.oldCount, estimates);
        }
        // The edited lines are measured again when they are laid out; the
        // others keep their widths.
        if (!m_widthsStale) {
            m_widths.replace(paragraphs.first, paragraphs.oldCount, paragraphs.newCount);
            reportWidth();
        }
        if (carried) {
            updateHeight(carriedIndex, *carried);
            m_cache.emplace(carriedIndex, std::move(carried));
        }
        if (before) {
            updateHeight(paragraphs.first, *before);
            m_cache.emplace(paragraphs.first, std::move(before));
        }
    }
    if (mask.testFlag(EditAction::Attributes)) {
        updateMetrics();
        m_cache.clear();
        forgetWidths();
        rebuildHeights();
    }
    Q_EMIT layoutInvalidated();
}

} // namespace morwick
