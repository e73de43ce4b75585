#pragma once

#include "textview/HeightIndex.h"
#include "textview/LaidOutParagraph.h"
#include "textview/WidthIndex.h"
#include "textmodel/ParagraphTable.h"
#include "textmodel/Range.h"
#include "textmodel/RunList.h"
#include "textmodel/TextAttributes.h"
#include "textmodel/TextStorageListener.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <unordered_map>

class QPainter;
class QTextLayout;

namespace morwick {

class LayoutManagerDelegate;
class TextStorage;
class TextView;

// The layout of one view of a text storage. Paragraphs are laid out lazily
// with QTextLayout at the view's wrap width (or unwrapped), in the storage's
// font, tab interval and line spacing, and only while they are needed (a
// bounded cache); every other paragraph has an estimated height. A height
// index maps y to paragraphs and back. A long paragraph is shaped in pieces
// (LaidOutParagraph), only those that something looks at, so a keystroke,
// a caret move or a paint costs the same on a line of a million characters
// as on a short one.
//
// It owns its temporary attributes (colours kept out of the storage and
// shifted by edits) and its cached layouts; it owns neither the storage nor
// its view, and it keeps no copy of the hidden ranges, which it reads from
// its delegate when it lays out.
//
// Coordinates are those of the text container: x = 0 is the container's
// left edge (text starts after the line fragment padding), y = 0 its top.
// Every row is defaultLineHeight + lineSpacing high, the spacing below the
// text.
class LayoutManager final : public QObject, public TextStorageListener {
    Q_OBJECT
public:
    // EmphasizedBackground is painted over Background where both are set
    // (a current find match among the other matches).
    enum class TemporaryAttribute { Foreground, Background, EmphasizedBackground };
    using TemporaryAttributes = QHash<TemporaryAttribute, QColor>;
    static constexpr qreal Unbounded = -1;

    explicit LayoutManager(QObject* parent = nullptr);
    ~LayoutManager() override;

    TextStorage* textStorage() const { return m_storage; }
    TextView* textView() const { return m_textView; }
    // The view hears the storage (after the layout) while both are attached.
    void setTextView(TextView* view);
    LayoutManagerDelegate* delegate() const { return m_delegate; }
    void setDelegate(LayoutManagerDelegate* delegate);

    // The width of the text container; Unbounded lays out without wrapping.
    qreal wrapWidth() const { return m_wrapWidth; }
    void setWrapWidth(qreal width);
    bool wraps() const { return m_wrapWidth >= 0; }
    qreal lineFragmentPadding() const { return m_padding; }
    void setLineFragmentPadding(qreal padding);

    static qreal defaultLineHeight(const QFont& font);
    // Whether the glyphs of the paragraph holding `position` are known to
    // draw nothing above or below its rows (every piece of it shaped so).
    bool keepsInkInRows(int position);
    // Whether `text` is printable ASCII and tabs, which a font whose ASCII
    // glyphs fit a row draws within its rows.
    static bool isPrintableAscii(QStringView text);
    // defaultLineHeight of the storage's font plus its line spacing.
    qreal rowHeight() const { return m_rowHeight; }
    // How far past its advance the ink of a glyph of a paragraph that keeps
    // its ink in its rows may reach, left or right.
    qreal plainInkReach() const { return m_asciiInkReach; }

    // The full-width row of the character; `rowRange` gets the row's characters.
    QRectF lineFragmentRect(int index, Range* rowRange = nullptr);
    // The same row trimmed to its text (padding included).
    QRectF lineFragmentUsedRect(int index, Range* rowRange = nullptr);
    // The character's x within its row and the row's baseline.
    QPointF location(int index);
    // The rectangle that holds every glyph of the range (the caret's for an
    // empty one).
    QRectF boundingRect(Range range);
    // The rectangles that cover exactly the glyphs of the range: one for
    // each visual run on each row it meets (text that runs right to left
    // shows a run of the text in pieces), a space-wide box at the end of a
    // row for a line break it holds, and one for the rows it fills between
    // its first and last paragraph or piece. The caret's for an empty range.
    QList<QRectF> rangeRects(Range range);
    // The characters of the rows that meet `rect`, hidden ones included.
    Range characterRange(const QRectF& rect);
    // The character under the point (the nearest one).
    int characterIndex(const QPointF& point, qreal* fraction = nullptr);
    // The caret position nearest the point.
    int insertionIndex(const QPointF& point);
    // The caret rectangle (width 0) at a caret position.
    QRectF caretRect(int position, Affinity affinity = Affinity::Downstream);
    // The empty row after a final line break, or the only row of an empty text.
    std::optional<QRectF> extraLineFragmentRect();
    // Unwrapped, as wide as the widest line measured so far that is still
    // in the text (lines are measured as they are laid out).
    QRectF usedRect();
    double documentHeight() const { return heights().total(); }

    void ensureLayout(Range range);
    void ensureLayoutForRect(const QRectF& rect);
    void invalidateLayout(Range range);
    bool isHidden(int index) const;
    // The hidden ranges that meet `range`, sorted and joined where they
    // overlap or touch.
    std::vector<Range> mergedHiddenIn(Range range) const;
    // Where a caret move to `position` stops: where hidden text ends, at that
    // text's start (where the caret shows); anywhere else, at `position`.
    int caretStop(int position) const;

    // Temporary attributes: per view, never stored in the text.
    void addTemporaryAttributes(const TemporaryAttributes& attributes, Range range);
    void removeTemporaryAttribute(TemporaryAttribute key, Range range);
    // Replaces what `key` had in `span` with `coloured` (sorted, disjoint,
    // inside `span`), invalidating the span's layouts once.
    void replaceTemporaryAttribute(TemporaryAttribute key, Range span,
                                   const std::vector<RunList::Run>& coloured);
    // Appends the runs of `key` that meet `range`, in order.
    void collectTemporaryAttribute(TemporaryAttribute key, Range range, std::vector<RunList::Run>& out) const;
    // The top and bottom, in container coordinates, of the paragraphs that
    // hold `range`.
    std::pair<double, double> paragraphsExtent(Range range) const;
    // The colour of `key` at the character, invalid when none.
    QColor temporaryAttribute(TemporaryAttribute key, int index) const;

    // Paints the rows that meet `rect` (container coordinates) with the
    // painter translated so that the container's origin is at `origin`.
    void drawText(QPainter* painter, const QRectF& rect, const QPointF& origin);

    // Called by the storage for each processed edit.
    void processEditing(EditMask mask, Range editedRange, int changeInLength,
                        const ParagraphChange& paragraphs) override;
    // Called by the storage when the layout manager is attached or removed.
    void setTextStorage(TextStorage* storage) override;
    Kind listenerKind() const override { return Kind::Layout; }

    // How many paragraph pieces, and how many characters, have been shaped
    // since the last reset (for tests that guard per-edit cost).
    int layoutCount() const { return m_layoutCount; }
    qint64 shapedCharacterCount() const { return m_shapedCharacters; }
    void resetLayoutCount()
    {
        m_layoutCount = 0;
        m_shapedCharacters = 0;
    }
    int cachedParagraphCount() const { return int(m_cache.size()); }

    // What the character edits since the last call changed on screen, in
    // container coordinates: the rows from `top` to `bottom`, and everything
    // below when later paragraphs moved or changed height. Nothing when an
    // edit changed the whole layout (or no edit was made): the view repaints
    // all of itself. The edited paragraphs are laid out here, as painting
    // would, so that their heights are final. When one edit changed one row
    // from some way along it, `keptLeft` is the x left of which the first
    // row (from `top`, one row high) kept every pixel; else 0.
    struct EditDamage {
        qreal top = 0;
        qreal bottom = 0;
        bool toEnd = false;
        qreal keptLeft = 0;
    };
    std::optional<EditDamage> takeEditDamage();
    // How many characters before an edit its shaping may change.
    static constexpr int ShapingReach = 8;
    // Whether an edit of characters alone waits for takeEditDamage().
    bool hasPartialEditDamage() const { return m_damage.pending && !m_damage.whole; }

Q_SIGNALS:
    // The layout changed (an edit, folds, width, metrics): what is shown
    // may have moved anywhere.
    void layoutInvalidated();
    // Temporary attributes (colours) changed in `range`: its rows are drawn
    // again, and nothing moved.
    void attributesChanged(Range range);
    // The widest line measured changed, unwrapped: a wider one was laid
    // out, or the widest one changed or went.
    void usedWidthChanged();

private:
    using Paragraph = LaidOutParagraph;
    using Piece = LaidOutParagraph::Piece;

    // ---- Metrics, the cache of laid-out paragraphs and drawing
    // (LayoutManager.cpp)
    void updateMetrics();
    Paragraph& paragraph(int index);
    void estimate(Piece& piece) const;
    void estimatePieces(Paragraph& p) const;
    void dropCached(int first, int last);
    void trimCache();
    // Calls f with each piece of the paragraph that meets `rect`, shaped, and
    // the container point its layout is drawn at.
    void forPiecesIn(int index, const QRectF& rect, const std::function<void(const Piece&, const QPointF&)>& f);

    // ---- Heights (LayoutManagerHeights.cpp)
    float estimatedHeight(int length) const;
    // Marks the heights to be estimated again from the text; they are made
    // when next asked for, so the changes of width and padding while a view
    // is set up, before it has its size, cost nothing.
    void rebuildHeights();
    void buildHeights() const;
    HeightIndex& heights() const
    {
        if (m_heightsStale)
            buildHeights();
        return m_heights;
    }
    // The paragraph's height, and unwrapped its width, as laid out.
    void updateHeight(int index, const Paragraph& p);
    // The widths of unwrapped lines, made when next asked for after
    // `forgetWidths`; `reportWidth` tells the view when the widest changed.
    WidthIndex& widths() const;
    void forgetWidths();
    void reportWidth();
    double paragraphTop(int index) const { return heights().top(index); }
    int paragraphAtY(double y);
    int nextShown(int index) const;

    // ---- Shaping and tabs (LayoutManagerShaping.cpp)
    // The piece shaped (laid out anew when it has no layout); the
    // paragraph's height follows what it measures.
    Piece& shaped(int index, Paragraph& p, int piece);
    // Lays the piece out; unwrapped, a piece of a paragraph cut beside an
    // edit lays out its tabs from the paragraph's start.
    void shape(int index, Paragraph& p, int piece);
    // Lays out again the pieces of an unwrapped paragraph cut beside an edit
    // that the edit left unmeasured or off their tab stops, so that every
    // piece's width is exact.
    void settle(int index, Paragraph& p);
    void dropOldPieceLayouts(Paragraph& p);
    // The line width of an unwrapped layout.
    static constexpr qreal UnboundedWidth = 1e7;

    // ---- Geometry (LayoutManagerGeometry.cpp)
    // Where a caret position is shown: its paragraph, the piece and the line
    // of the piece's layout, and the row of the paragraph.
    struct Place {
        int paragraph = 0;
        int piece = 0;
        int layoutPos = 0;
        int line = 0;
        int row = 0;
    };
    // The piece and its line that show the paragraph's row, shaping as it goes.
    std::pair<int, int> pieceLine(int index, Paragraph& p, int row);
    // The piece under x on an unwrapped row, shaped.
    int pieceUnder(int index, Paragraph& p, qreal x);
    // The character at a point inside paragraph `index` (CursorOnCharacter or
    // BetweenCharacters), with its layout position's x span for fractions.
    int indexInParagraph(int index, const QPointF& point, bool onCharacter, qreal* fraction);
    Place place(int position, Affinity affinity);
    QRectF rowRect(int paragraphIndex, int line) const;
    Range rowCharacters(int paragraphIndex, int line);
    // Calls f with each rectangle of rangeRects() for a non-empty range
    // within the text.
    void forEachRect(Range range, const std::function<void(const QRectF&)>& f);

    // ---- Hidden text (LayoutManagerFolds.cpp)
    QList<Range> hiddenIn(Range range) const;
    int resolveVisible(int position) const;

    // ---- Temporary attributes (LayoutManagerAttributes.cpp)
    void dropShaped(Range range);
    RunList& runs(TemporaryAttribute key);
    const RunList& runs(TemporaryAttribute key) const;

    // ---- Edits (LayoutManagerEditing.cpp)
    // Carries an edit inside a short wrapped paragraph of several rows,
    // cutting it where its rows start so that only the edited rows are laid
    // out again; false when it cannot (the paragraph is laid out afresh).
    bool carryInShortParagraph(int index, Paragraph& p, Range edited, int oldLength);
    // Carries an edit inside an unwrapped paragraph of up to a few thousand
    // characters, cutting it into short pieces at its first edit, so that
    // only the piece beside the edit is laid out again; false when it cannot
    // (the paragraph is laid out afresh).
    bool carryInUnwrappedLine(int index, Paragraph& p, Range edited, int oldLength);
    // The last use of a piece an edit carried inside a long paragraph laid out
    // anew, until it is shaped: last uses count only among pieces with layouts.
    static constexpr quint64 FreshPiece = std::numeric_limits<quint64>::max();

    // ---- Edit damage (LayoutManagerDamage.cpp)
    // The edits not yet taken by the view: their first paragraph, how many
    // paragraphs the last one left, and how tall they were before it.
    struct PendingDamage {
        bool pending = false;
        bool whole = false;
        bool shifts = false;
        int first = 0;
        int count = 0;
        double oldHeight = 0;
        // Where the one edit inside one paragraph starts, or -1.
        int editAt = -1;
        // The rows the piece holding the edit had before it, when the
        // paragraph was short, wrapped and that piece laid out: relative to
        // the paragraph, and the piece's start.
        std::vector<Range> oldRows;
        int oldRowsFrom = -1;
        // Whether the text around the edit may have run right to left
        // before it.
        bool mayRunRightToLeft = true;
        // The glyphs of the characters a shaping reach before that edit as
        // they were drawn, when they were plain text on one row: each one's
        // index and its x along the row, which started at paragraph offset
        // `glyphsRowStart`. Empty otherwise.
        std::vector<std::pair<quint32, qreal>> glyphsBefore;
        int glyphsRowStart = -1;
    };
    // The glyphs, as above, of paragraph `index`'s characters [from, to),
    // plain text on one row of a shaped piece; empty when they are not.
    std::vector<std::pair<quint32, qreal>> plainGlyphs(const Paragraph& p, int from, int to, int* rowStart) const;
    // The x left of which the row at `top` of paragraph `index` kept its
    // pixels through an edit at `at`; 0 when it may have changed all along,
    // as when the text around the edit may have run right to left before it
    // (`rightToLeftBefore`) or may now.
    // Plain text whose glyphs before the edit came out as they were keeps
    // the row up to the edit itself.
    qreal keptLeft(int index, const PendingDamage& damage, qreal top);
    // Whether the laid-out pieces of paragraph `index` around an edit at
    // `at` that removed `removed` characters may have run right to left
    // before it; true when they were not laid out.
    bool mayHaveRunRightToLeft(int index, int at, int removed) const;
    // How many of the first rows of the short wrapped paragraph `index` are
    // as they were before the edit, all of them before its reach.
    int keptRows(int index, const PendingDamage& damage);
    // How many of the first rows of piece `k` of paragraph `index`, shaped,
    // are as they were before the edit, all of them before its reach.
    int keptRowsOfPiece(int index, const Paragraph& p, int k, const PendingDamage& damage) const;

    TextStorage* m_storage = nullptr;
    TextView* m_textView = nullptr;
    LayoutManagerDelegate* m_delegate = nullptr;
    qreal m_wrapWidth = Unbounded;
    qreal m_padding = 5;

    QFont m_font;
    qreal m_rowHeight = 16;
    qreal m_ascent = 12;
    qreal m_averageCharWidth = 8;
    qreal m_spaceWidth = 4;
    // Whether the font has every printable ASCII glyph and draws each within
    // a row (from the row's top to its bottom, the baseline at m_ascent).
    bool m_asciiInkFits = false;
    // How far past its advance a printable ASCII glyph's ink may reach, left
    // or right, plus a pixel.
    qreal m_asciiInkReach = 8;
    // The widest width the view was last told of.
    qreal m_reportedWidth = 0;

    mutable HeightIndex m_heights;
    mutable bool m_heightsStale = false;
    mutable WidthIndex m_widths;
    mutable bool m_widthsStale = true;
    std::unordered_map<int, std::unique_ptr<Paragraph>> m_cache;
    quint64 m_useTick = 0;
    quint64 m_pieceTick = 0;
    int m_layoutCount = 0;
    qint64 m_shapedCharacters = 0;

    PendingDamage m_damage;

    RunList m_foreground;
    RunList m_background;
    RunList m_emphasizedBackground;
};

} // namespace morwick
