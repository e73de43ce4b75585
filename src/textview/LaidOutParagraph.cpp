/*
 * Divides a paragraph into pieces, finds the piece for an offset, a row or an x, and carries the
 * division through edits. cut() makes the pieces from text, cutLaidOutLine() from a finished
 * layout, and carryEdit() replaces the run of pieces an edit affects; all three leave long text to
 * cutRange(). The look-ups by row and x add up values stored in the pieces, so they are only as
 * exact as those. Nothing here shapes text: new pieces come without a layout.
 */
#include "textview/LaidOutParagraph.h"

#include "textview/RowBreaks.h"

#include <algorithm>

namespace morwick {

namespace {

// A piece grows up to twice its length before it is cut again, and one
// shorter than an eighth of it joins its neighbour.
constexpr int maxPiece(int pieceLength)
{
    return 2 * pieceLength;
}
constexpr int minPiece(int pieceLength)
{
    return pieceLength / 8;
}
// How far back from the nominal end a blank is looked for.
constexpr int blankSearch(int pieceLength)
{
    return std::min(512, pieceLength / 2);
}

// Whether the text may be cut before `at` without splitting a character:
// not inside a surrogate pair, not before a combining mark or a joiner.
bool canCutAt(QStringView text, int at)
{
    // Reads both neighbours, so `at` must lie strictly inside the text.
    const QChar before = text[at - 1];
    const QChar after = text[at];
    return !before.isHighSurrogate() && !after.isLowSurrogate() && !after.isMark() && after != QChar(0x200D)
        && before != QChar(0x200D);
}

} // namespace

int LaidOutParagraph::Piece::lineHolding(int lp) const
{
    int line = 0;
    for (int n = 1; layout && n < layout->lineCount(); ++n) {
        if (layout->lineAt(n).textStart() <= lp)
            line = n;
    }
    return line;
}

// Takes off the hidden characters before `rel`; an offset inside a hidden range lands where the
// range begins. With [3, 7) hidden, 5 gives 3 and 8 gives 4.
int LaidOutParagraph::Piece::toLayout(int rel) const
{
    int lp = rel;
    for (Range h : hidden) {
        if (h.loc >= rel)
            break;
        lp -= std::min(h.end(), rel) - h.loc;
    }
    return std::clamp(lp, 0, visibleLength);
}

// Adds back the hidden ranges passed on the way. The test is strict, so a position right at a fold
// stays before it: with [3, 7) hidden, 3 gives 3 and 4 gives 8.
int LaidOutParagraph::Piece::toParagraph(int lp) const
{
    int rel = lp;
    for (Range h : hidden) {
        if (h.loc < rel)
            rel += h.len;
        else
            break;
    }
    return std::min(rel, length);
}

void LaidOutParagraph::cutRange(QStringView contents, int from, int to, std::vector<Piece>& out,
                                int pieceLength) const
{
    const int search = blankSearch(pieceLength);
    int at = from;
    // Stopping at one and a half lengths avoids a tiny last piece. With 2048, a text of 5000 cut
    // at 2048 leaves 2952, which is under 3072 and stays whole.
    while (to - at > pieceLength + pieceLength / 2) {
        const int nominal = at + pieceLength;
        int cut = 0;
        // After a blank, so words are shaped whole and tabs start on a stop.
        for (int b = nominal; b > nominal - search; --b) {
            if (RowBreaks::breaksAt(contents, b)) {
                cut = b;
                break;
            }
        }
        for (int b = nominal; cut == 0 && b > nominal - search; --b) {
            if (canCutAt(contents, b))
                cut = b;
        }
        if (cut == 0)
            cut = nominal;
        Piece piece;
        piece.start = at;
        piece.length = cut - at;
        out.push_back(std::move(piece));
        at = cut;
    }
    Piece last;
    last.start = at;
    last.length = to - at;
    out.push_back(std::move(last));
}

void LaidOutParagraph::cut(QStringView contents, const std::vector<Range>& hidden)
{
    pieces.clear();
    contentsLength = int(contents.size());
    if (contentsLength <= LongParagraph) {
        Piece piece;
        piece.length = contentsLength;
        pieces.push_back(std::move(piece));
    } else {
        cutRange(contents, 0, contentsLength, pieces);
    }
    for (Piece& piece : pieces) {
        piece.visibleLength = piece.length;
        for (Range h : hidden) {
            // A range that crosses a cut is split between the pieces: with a cut at 2048, hidden
            // [2000, 2100) becomes [2000, 2048) in the first piece and [0, 52) in the second.
            const Range clipped = h.intersection(Range(piece.start, piece.length));
            if (clipped.len > 0) {
                piece.hidden.push_back(Range(clipped.loc - piece.start, clipped.len));
                piece.visibleLength -= clipped.len;
            }
        }
    }
}

void LaidOutParagraph::cutLaidOutLine(int pieceLength)
{
    // Keeps the layout alive, since `line` refers to it while the new pieces are measured.
    const Piece whole = std::move(pieces.front());
    const QString text = whole.layout->text();
    const QTextLine line = whole.layout->lineAt(0);
    pieces.clear();
    cutRange(text, 0, int(text.size()), pieces, pieceLength);
    for (Piece& piece : pieces) {
        const qreal left = line.cursorToX(piece.start);
        piece.visibleLength = piece.length;
        piece.width = line.cursorToX(piece.end()) - left;
        piece.origin = qRound64(left * 64);
        piece.hasTabs = QStringView(text).mid(piece.start, piece.length).contains(u'\t');
        piece.measured = true;
        piece.lastUse = whole.lastUse;
    }
}

// Finds the last piece starting at or before `rel`. With starts 0, 100 and 250, offset 100 gives
// piece 1, or piece 0 with `upstream`.
int LaidOutParagraph::pieceAt(int rel, bool upstream) const
{
    auto it = std::upper_bound(pieces.begin(), pieces.end(), rel, [](int x, const Piece& p) { return x < p.start; });
    int k = std::max(0, int(it - pieces.begin()) - 1);
    if (upstream && k > 0 && pieces[size_t(k)].start == rel)
        --k;
    return k;
}

// The pieces' rows (wrapped) and widths (unwrapped) add up the same way.
template<typename T>
T LaidOutParagraph::sumBefore(int piece, T Piece::*measure) const
{
    T total = 0;
    for (int k = 0; k < piece; ++k)
        total += pieces[size_t(k)].*measure;
    return total;
}

// The first piece whose running total exceeds `value`, so a boundary belongs to the piece after
// it: with rows 3 and 2, row 2 is in piece 0 and row 3 in piece 1.
template<typename T>
int LaidOutParagraph::pieceReaching(T value, T Piece::*measure) const
{
    T total = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        total += pieces[k].*measure;
        if (value < total)
            return int(k);
    }
    return int(pieces.size()) - 1;
}

int LaidOutParagraph::rows() const
{
    return std::max(1, sumBefore(int(pieces.size()), &Piece::rows));
}

int LaidOutParagraph::firstRow(int piece) const
{
    return sumBefore(piece, &Piece::rows);
}

int LaidOutParagraph::pieceAtRow(int row) const
{
    return pieceReaching(row, &Piece::rows);
}

qreal LaidOutParagraph::width() const
{
    return sumBefore(int(pieces.size()), &Piece::width);
}

qreal LaidOutParagraph::pieceX(int piece) const
{
    return sumBefore(piece, &Piece::width);
}

int LaidOutParagraph::pieceAtX(qreal x) const
{
    return pieceReaching(x, &Piece::width);
}

bool LaidOutParagraph::carryEdit(QStringView contents, int loc, int oldLength, int newLength, int pieceLength,
                                 int reach)
{
    const int delta = newLength - oldLength;
    if (loc < 0 || loc + oldLength > contentsLength || int(contents.size()) != contentsLength + delta)
        return false;
    for (const Piece& p : pieces) {
        if (!p.hidden.empty())
            return false;
    }
    int k0 = pieceAt(loc);
    // Looks up the last replaced character, not the offset after it, so a deletion that stops
    // exactly at a cut leaves the next piece alone.
    int k1 = oldLength > 0 ? pieceAt(loc + oldLength - 1) : k0;
    const int newContentsLength = contentsLength + delta;
    // Text before the edit has not moved, so the start is checked in the new contents as it is,
    // whereas keepsEnd() must first shift the end by `delta`.
    const auto keepsStart = [&](int k) {
        const int at = pieces[size_t(k)].start;
        return loc - at >= reach && at > 0 && at < newContentsLength && canCutAt(contents, at);
    };
    const auto keepsEnd = [&](int k) {
        const int at = pieces[size_t(k)].end() + delta;
        return at - (loc + newLength) >= reach && at > 0 && at < newContentsLength && canCutAt(contents, at);
    };
    while (reach > 0 && k0 > 0 && !keepsStart(k0))
        --k0;
    while (reach > 0 && k1 + 1 < int(pieces.size()) && !keepsEnd(k1))
        ++k1;
    // Too short a piece joins the one after it; the last piece only when it
    // would be left empty (it then joins the one before), so the rows before
    // an edit that were cut off into a piece of their own stay there.
    int merged = pieces[size_t(k1)].end() - pieces[size_t(k0)].start + delta;
    if (merged < minPiece(pieceLength) && pieces.size() > 1) {
        if (k1 + 1 < int(pieces.size()))
            ++k1;
        else if (merged == 0)
            --k0;
        merged = pieces[size_t(k1)].end() - pieces[size_t(k0)].start + delta;
    }
    const int from = pieces[size_t(k0)].start;
    std::vector<Piece> fresh;
    if (merged > maxPiece(pieceLength)) {
        cutRange(contents, from, from + merged, fresh, pieceLength);
    } else {
        Piece piece;
        piece.start = from;
        piece.length = merged;
        fresh.push_back(std::move(piece));
    }
    // No piece has hidden characters here, as checked at the top. The new pieces hold the default
    // single row and zero width until the caller measures them.
    for (Piece& p : fresh)
        p.visibleLength = p.length;
    // Done before the erase, while `k1` still indexes the old pieces. Offsets inside a piece are
    // relative to it, so its layout stays valid when only its start moves.
    for (size_t k = size_t(k1) + 1; k < pieces.size(); ++k)
        pieces[k].start += delta;
    pieces.erase(pieces.begin() + k0, pieces.begin() + k1 + 1);
    pieces.insert(pieces.begin() + k0, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    contentsLength = newContentsLength;
    length += delta;
    return true;
}

} // namespace morwick
