#pragma once

#include "textmodel/Range.h"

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
    // The pieces an edit cuts an unwrapped paragraph into, and the shortest
    // paragraph it cuts.
    static constexpr int EditedLinePiece = 256;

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
        // Unwrapped, of a paragraph cut beside an edit: whether the piece
        // holds a tab, and the x it was laid out at, in 64ths of a pixel (as
        // Qt places glyphs). Its tabs, and so its width, hold while it stays
        // on the same tab stops.
        bool hasTabs = false;
        qint64 origin = 0;
        // Whether its text may be laid out other than left to right (see
        // TextDirection); set when it is shaped.
        bool mayRunRightToLeft = false;
        // Whether its glyphs draw nothing above or below its rows (printable
        // ASCII in a font whose ASCII glyphs fit a row); set when it is shaped.
        bool inkStaysInRows = false;
        // Whether its formats fill backgrounds (set when it is shaped).
        bool drawsBackgrounds = false;

        int end() const { return start + length; }
        int toLayout(int rel) const;
        int toParagraph(int lp) const;
        QTextLine line(int index) const { return layout->lineAt(std::clamp(index, 0, layout->lineCount() - 1)); }
        // The row of the layout holding layout position `lp`: the last one
        // that starts at or before it (0 when not shaped).
        int lineHolding(int lp) const;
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
    // An unwrapped paragraph cut beside an edit (see above); `unsettled`
    // while an edit has left pieces unmeasured or off their tab stops.
    bool cutBesideEdit = false;
    bool unsettled = false;
    quint64 lastUse = 0;
    std::vector<Piece> pieces; // cover [0, contentsLength); never empty

    // Cuts `contents` into pieces (one when it is short) with the hidden
    // ranges (relative to the paragraph, sorted and disjoint) handed out.
    void cut(QStringView contents, const std::vector<Range>& hidden);
    bool isLong() const { return pieces.size() > 1; }
    // Cuts a paragraph laid out whole in one piece, without hidden
    // characters, into pieces of about `pieceLength` characters, each
    // measured (its width and its x) from the whole layout, which it drops.
    void cutLaidOutLine(int pieceLength);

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
    // carried (the caller lays the paragraph out afresh). Pieces are cut
    // at `pieceLength`; with a `reach`, a piece whose edge lies within that
    // many characters of the edit, or no longer falls between two
    // characters, is laid out anew too, since the edit may change how the
    // characters at its edge are shaped.
    bool carryEdit(QStringView contents, int loc, int oldLength, int newLength, int pieceLength = PieceLength,
                   int reach = 0);

private:
    void cutRange(QStringView contents, int from, int to, std::vector<Piece>& out,
                  int pieceLength = PieceLength) const;
    template<typename T>
    T sumBefore(int piece, T Piece::*measure) const;
    template<typename T>
    int pieceReaching(T value, T Piece::*measure) const;
};

} // namespace morwick
