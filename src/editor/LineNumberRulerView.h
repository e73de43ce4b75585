#pragma once

#include "textview/RulerView.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>

#include <optional>

class QMenu;

namespace morwick {

class EditorTextView;
class TextScrollView;
class TextStorage;

// The line-number gutter at the leading edge of an editor pane: the number
// of every visible line, darker for the lines that hold a caret, a dot on
// bookmarked lines, and a fold column at its trailing edge with a chevron on
// folded lines and, while the pointer is over the gutter, on foldable lines.
// A click on a folded or foldable line toggles its fold; a right click offers
// the bookmark menu; accessibility sees each visible bookmark as a child.
//
// It owns its drawing caches and its observers; it does not own its client
// view or its scroll view. Lines are read from the storage's paragraph table,
// which the storage keeps current through every edit, so an edit costs the
// gutter no copy of the line table: only the visible lines are looked up.
// A client that is not an EditorTextView gets numbers and current lines but
// no fold marks, fold toggles, bookmarks, menu or accessibility children.
class LineNumberRulerView final : public RulerView {
    Q_OBJECT
public:
    // One visible line: its 1-based number, the top of its first row in the
    // gutter's coordinates (0 = top of the visible area), its height and its
    // start offset.
    struct LineLabel {
        int number = 1;
        qreal top = 0;
        qreal height = 0;
        int charStart = 0;
        bool operator==(const LineLabel&) const = default;
    };

    struct FoldMark {
        bool isFolded = false;
        bool isUnderPointer = false;
        bool operator==(const FoldMark&) const = default;
    };

    // The text attributes of a number.
    struct NumberStyle {
        QFont font;
        QColor color;
    };

    // Width of the fold column at the trailing edge.
    static constexpr qreal foldColumnWidth = 14;
    // Label texts kept before the cache starts over.
    static constexpr int labelCacheLimit = 512;

    LineNumberRulerView(TextView* textView, TextScrollView* scrollView);
    ~LineNumberRulerView() override;

    // Re-measures the thickness from the number of lines: the width of as
    // many zeros as the count has digits (at least two), plus a 10-point
    // margin and the fold column; changed only by more than half a point.
    void updateThickness();
    // Thickness, line table and drawing after an edit, a fold or a setting.
    void refresh();
    // After the edits of a turn, told once by the view: everything when
    // lines moved or their indentation (and so their fold marks) changed
    // (`whole`), else only the numbers whose current-line highlight changed.
    void textDidChange(bool whole);
    // The bookmarks of the view's document changed (the view tells it).
    void bookmarksDidChange();

    // Line starts of the lines that hold a caret.
    QSet<int> currentLineStarts() const;
    // The labels of the visible, unfolded lines (hidden lines are counted).
    QList<LineLabel> visibleLineLabels() const;
    // Fold marks by line number: folded lines always, foldable lines while
    // the pointer is over the gutter.
    QHash<int, FoldMark> foldMarks(const QList<LineLabel>& labels) const;
    // The label whose band holds the point's y, when its line is folded or
    // foldable.
    std::optional<LineLabel> foldTarget(const QPointF& point) const;

    QString labelText(int number);
    QFont numberFont();
    NumberStyle numberAttributes(bool isCurrent);
    // Drops the font, attributes, label texts and label height.
    void forgetDrawingStyle();
    // The point size of the numbers for a stored editor font size (0 when
    // unset).
    static qreal numberPointSize(double storedFontSize);

    // Stores the pointer position; redraws only when the line under it
    // changes.
    void hover(const QPointF& point);
    std::optional<QPointF> hoverPoint() const { return m_hoverPoint; }

    // The bookmark menu of the line under the point; none without a document
    // or between lines. The caller owns it.
    QMenu* menu(const QPointF& point);
    std::optional<int> menuLineStart() const { return m_menuLineStart; }
    void contextToggleBookmark();
    void contextClearBookmarks();

    QList<AccessibleElement> accessibilityChildren() const override;

    // How many times the gutter asked for a repaint (tests of redraw economy).
    int redrawCount() const { return m_redrawCount; }
    // How many times the gutter was told of edits (the same tests).
    int editsFollowed() const { return m_editsFollowed; }

protected:
    void drawHashMarksAndLabels(QPainter* painter, const QRectF& rect) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    EditorTextView* editorView() const;
    TextStorage* storage() const;
    void redraw();
    // Redraws the rows of the lines that gained or lost a caret.
    void redrawCurrentLines();
    QSet<int> currentLineIndexes() const;
    std::optional<LineLabel> labelAt(qreal y, const QList<LineLabel>& labels) const;
    void scrolled();

    QMetaObject::Connection m_styleConnection;
    QRectF m_lastVisibleBounds;
    std::optional<QPointF> m_hoverPoint;
    std::optional<QFont> m_cachedNumberFont;
    QHash<bool, NumberStyle> m_cachedAttributes;
    std::optional<qreal> m_cachedLabelHeight;
    QHash<int, QString> m_cachedLabels;
    std::optional<int> m_menuLineStart;
    int m_redrawCount = 0;
    int m_editsFollowed = 0;
    // The lines drawn as current in the last paint, and the line count then.
    QSet<int> m_paintedCurrentLines;
    int m_paintedLineCount = -1;
};

} // namespace morwick
