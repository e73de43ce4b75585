#pragma once

#include "platform/text/Range.h"

#include <QStringView>
#include <QTextLayout>
#include <QTextLine>

#include <memory>
#include <vector>

namespace morwick {

// The layout of one paragraph of a view: its contents (the line break left
// out) in pieces, each shaped on its own with a QTextLayout when it is
// needed. A short paragraph is one piece, shaped as soon as it is made; a
// long one is cut into pieces of a few thousand characters (after a blank
// where one is near) that are shaped only while something looks at them,
// the rest keeping an estimated row count and width. Without wrapping the
// pieces sit side by side on the paragraph's one row; with wrapping each
// piece starts a new row.
//
// It owns the pieces and their layouts; it knows nothing of the storage:
// offsets are relative to the paragraph's start, and the layout manager
// shapes the pieces. Hidden characters (folds) are left out of the layouts;
// each piece maps its offsets to layout positions and back.
class LaidOutParagraph {
public:
    // Paragraphs whose contents are longer than this are laid out in pieces.
    static constexpr int LongParagraph = 8192;
    static constexpr int PieceLength = 2048;

    struct Piece {
        int start = 0;  // in the paragraph
        int length = 0; // characters of the contents, hidden ones included
        std::unique_ptr<QTextLayout> layout; // null until shaped
        std::vector<Range> hidden; // relative to the piece
        int visibleLength = 0;
        // Exact once measured (shaped at least once), else estimated.
        int rows = 1;
        qreal width = 0;
        bool measured = false;
        quint64 lastUse = 0;

        int end() const { return start + length; }
        int toLayout(int rel) const;
        int toParagraph(int lp) const;
        QTextLine line(int index) const { return layout->lineAt(std::clamp(index, 0, layout->lineCount() - 1)); }
    };

    int length = 0;         // line break included
    int contentsLength = 0; // line break excluded
    bool breakHidden = false;
    bool joinsPrevious = false;
    bool takesNoRoom = false;
    // A short wrapped paragraph cut only where its rows start, each cut
    // after a row that breaks after its first word: laid out whole, it would
    // break into the same rows.
    bool cutAtRows = false;
    quint64 lastUse = 0;
    std::vector<Piece> pieces; // cover [0, contentsLength); never empty

    // Cuts `contents` into pieces (one when it is short) with the hidden
    // ranges (relative to the paragraph, sorted and disjoint) handed out.
    void cut(QStringView contents, const std::vector<Range>& hidden);
    bool isLong() const { return pieces.size() > 1; }

    // The piece that holds the offset; an offset on a boundary belongs to
    // the piece it starts, or with `upstream` to the piece it ends.
    int pieceAt(int rel, bool upstream = false) const;
    // Rows of the paragraph when wrapping, and the first row of a piece.
    int rows() const;
    int firstRow(int piece) const;
    // The piece whose rows hold `row` (the last one past the end).
    int pieceAtRow(int row) const;
    // Width of the one row when not wrapping, and the x of a piece on it.
    qreal width() const;
    qreal pieceX(int piece) const;
    // The piece under `x` on the unwrapped row (the last one past the end).
    int pieceAtX(qreal x) const;

    // Carries the pieces through an edit of characters inside the contents
    // of a paragraph without hidden characters: the pieces it touches become
    // one unshaped piece (cut again when it grew long), the others keep their
    // layouts. `contents` is the new contents. False when the edit cannot be
    // carried (the caller lays the paragraph out afresh).
    bool carryEdit(QStringView contents, int loc, int oldLength, int newLength);

private:
    void cutRange(QStringView contents, int from, int to, std::vector<Piece>& out) const;
    template<typename T>
    T sumBefore(int piece, T Piece::*measure) const;
    template<typename T>
    int pieceReaching(T value, T Piece::*measure) const;
};

} // namespace morwick
