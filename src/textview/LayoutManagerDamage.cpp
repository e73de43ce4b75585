// Edit damage: what the edits since the view last looked changed on screen,
// down to the rows, and the part of the first row, that kept their pixels.

#include "textview/LayoutManager.h"

#include <QGlyphRun>

#include "textview/TextDirection.h"
#include "textmodel/TextStorage.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace morwick {

std::optional<LayoutManager::EditDamage> LayoutManager::takeEditDamage()
{
    const PendingDamage damage = std::exchange(m_damage, PendingDamage{});
    if (!damage.pending || damage.whole || !m_storage)
        return std::nullopt;
    // A paragraph laid out anew may measure otherwise than its estimate;
    // only a few short ones are laid out here, the rest count as moved.
    constexpr int LaidOutAtOnce = 64;
    const int n = m_storage->paragraphCount();
    const int first = std::clamp(damage.first, 0, n - 1);
    const int last = std::clamp(first + damage.count, first + 1, n);
    bool toEnd = damage.shifts || last - first > LaidOutAtOnce;
    // An edit carried inside a long wrapped paragraph changed the rows of the
    // pieces it laid out anew; those after them move only when the row count
    // changed.
    const auto cached = m_cache.find(first);
    if (!toEnd && wraps() && damage.count == 1 && cached != m_cache.end() && cached->second->isLong()) {
        Paragraph& p = *cached->second;
        int from = -1;
        int end = -1;
        for (int k = 0; k < int(p.pieces.size()); ++k) {
            if (p.pieces[size_t(k)].lastUse == FreshPiece) {
                from = from < 0 ? k : from;
                end = k + 1;
            }
        }
        if (from >= 0) {
            // The rows cut off above the edit hold the same text and so break
            // the same way; shaped here, as painting would, to be sure of it.
            int damaged = from;
            if (from > 0 && p.pieces[size_t(from) - 1].measured && !p.pieces[size_t(from) - 1].layout) {
                const int rows = p.pieces[size_t(from) - 1].rows;
                if (shaped(first, p, from - 1).rows != rows)
                    damaged = from - 1;
            }
            for (int k = from; k < end; ++k)
                shaped(first, p, k);
            // A piece laid out anew from where the one before it started
            // (the rows above the edited one, cut again at each key) may
            // begin with rows that came out as they were.
            const int kept = damaged == from && p.cutAtRows ? keptRowsOfPiece(first, p, from, damage) : 0;
            const double top = paragraphTop(first);
            const bool moved = std::abs(p.rows() * m_rowHeight - damage.oldHeight) > 0.5;
            EditDamage d{top + (p.firstRow(damaged) + kept) * m_rowHeight, top + p.firstRow(end) * m_rowHeight,
                         moved};
            d.keptLeft = moved ? 0 : keptLeft(first, damage, d.top);
            return d;
        }
    }
    if (!toEnd) {
        for (int i = first; i < last; ++i) {
            if (paragraph(i).isLong() && wraps())
                toEnd = true;
        }
        const double height = heights().top(last) - heights().top(first);
        if (std::abs(height - damage.oldHeight) > 0.01)
            toEnd = true;
    }
    EditDamage d{heights().top(first), heights().top(last), toEnd};
    if (!toEnd && damage.count == 1 && damage.editAt >= 0) {
        d.top += keptRows(first, damage) * m_rowHeight;
        d.keptLeft = keptLeft(first, damage, d.top);
    }
    return d;
}

int LayoutManager::keptRows(int index, const PendingDamage& damage)
{
    if (damage.oldRows.empty() || !wraps() || !m_storage)
        return 0;
    Paragraph& p = paragraph(index);
    if (p.isLong() || p.takesNoRoom)
        return 0;
    shaped(index, p, 0);
    return keptRowsOfPiece(index, p, 0, damage);
}

int LayoutManager::keptRowsOfPiece(int index, const Paragraph& p, int k, const PendingDamage& damage) const
{
    if (damage.oldRows.empty() || !wraps() || !m_storage || k < 0 || k >= int(p.pieces.size()))
        return 0;
    // Rows of a piece laid out from elsewhere were shaped with other text
    // before them: nothing is known of them.
    const Piece& piece = p.pieces[size_t(k)];
    if (!piece.layout || !piece.hidden.empty() || piece.start != damage.oldRowsFrom || damage.mayRunRightToLeft
        || TextDirection::mayRunRightToLeft(piece.layout->text()))
        return 0;
    const int from = damage.editAt - m_storage->paragraphStart(index) - ShapingReach;
    const int rows = std::min(piece.layout->lineCount(), int(damage.oldRows.size()));
    int kept = 0;
    for (; kept < rows; ++kept) {
        const QTextLine line = piece.layout->lineAt(kept);
        const Range now(piece.start + line.textStart(), line.textLength());
        if (now.end() > from || now != damage.oldRows[size_t(kept)])
            break;
    }
    return kept;
}

bool LayoutManager::mayHaveRunRightToLeft(int index, int at, int removed) const
{
    // Read from the layouts the edit is about to drop: the text around the
    // edit as it was. Unknown (not laid out) counts as maybe.
    const auto it = m_cache.find(index);
    if (it == m_cache.end() || !m_storage)
        return true;
    const Paragraph& p = *it->second;
    const int rel = at - m_storage->paragraphStart(index);
    const int from = rel - ShapingReach;
    for (const Piece& piece : p.pieces) {
        if (piece.end() < from || piece.start > rel + removed)
            continue;
        if (!piece.layout || TextDirection::mayRunRightToLeft(piece.layout->text()))
            return true;
    }
    return false;
}

std::vector<std::pair<quint32, qreal>> LayoutManager::plainGlyphs(const Paragraph& p, int from, int to,
                                                                   int* rowStart) const
{
    std::vector<std::pair<quint32, qreal>> glyphs;
    if (p.takesNoRoom || from < 0 || to <= from || to > p.contentsLength)
        return glyphs;
    const Piece& piece = p.pieces[size_t(p.pieceAt(from))];
    if (!piece.layout || !piece.hidden.empty() || !piece.inkStaysInRows || to > piece.end())
        return glyphs;
    const int lp = from - piece.start;
    const QTextLine row = piece.layout->lineAt(piece.lineHolding(lp));
    if (to - piece.start > row.textStart() + row.textLength())
        return glyphs;
    for (const QGlyphRun& run : row.glyphRuns(lp, to - from)) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            glyphs.emplace_back(indexes[i], positions[i].x() - row.x());
    }
    *rowStart = piece.start + row.textStart();
    return glyphs;
}

qreal LayoutManager::keptLeft(int index, const PendingDamage& damage, qreal top)
{
    const int at = damage.editAt;
    const bool rightToLeftBefore = damage.mayRunRightToLeft;
    // Shaping can change the glyphs of a few characters before an edit
    // (ligatures, marks, kerning pairs), so the row is kept only up to a few
    // characters before it; and text that can run right to left, in the
    // piece now or before the edit, may put any character of the row
    // anywhere along it, so such a row is not kept.
    if (at < 0 || !m_storage || index < 0 || index >= m_storage->paragraphCount())
        return 0;
    Paragraph& p = paragraph(index);
    const int rel = at - m_storage->paragraphStart(index);
    const int from = rel - ShapingReach;
    if (p.takesNoRoom || from <= 0 || rel > p.contentsLength)
        return 0;
    const int k = p.pieceAt(from);
    const Piece& piece = shaped(index, p, k);
    if (!piece.hidden.empty() || rel > piece.end() || !piece.layout)
        return 0;
    const int lp = from - piece.start;
    const int line = piece.lineHolding(lp);
    const QTextLine row = piece.layout->lineAt(line);
    if (lp <= row.textStart())
        return 0;
    const int rowIndex = wraps() ? p.firstRow(k) + line : 0;
    if (std::abs(paragraphTop(index) + rowIndex * m_rowHeight - top) > 0.5)
        return 0;
    if (rightToLeftBefore || TextDirection::mayRunRightToLeft(piece.layout->text()))
        return 0;
    const qreal rowX = m_padding + (wraps() ? 0 : p.pieceX(k));
    // Plain text whose glyphs before the edit are the ones drawn before, at
    // the same places on a row that starts where it did, changed nothing
    // left of the edit but what the ink of a glyph from there on reaches.
    if (!damage.glyphsBefore.empty()) {
        int rowStart = -1;
        if (plainGlyphs(p, from, rel, &rowStart) == damage.glyphsBefore && rowStart == damage.glyphsRowStart)
            return std::max<qreal>(0, rowX + row.cursorToX(rel - piece.start) - m_asciiInkReach);
    }
    // A glyph may reach left of where its character starts: a row height
    // of room is left for it.
    const qreal x = rowX + row.cursorToX(lp) - m_rowHeight;
    return std::max<qreal>(0, x);
}

} // namespace morwick
