#pragma once

#include <QSplitter>
#include <QSplitterHandle>

namespace morwick {

// An inner node of a pane tree (the editor's panes, the terminal drawer's
// panes): a splitter whose children are panes or further splits, in order
// left to right (side by side) or top to bottom. Its dividers are thin lines
// in the pane-divider colour (the increased-contrast one when the desktop
// asks for it), and a dragged divider leaves at least the split's minimum
// length (minimumPaneLength for editor panes) on both of its sides.
class PaneSplitView : public QSplitter {
    Q_OBJECT
public:
    static constexpr int minimumPaneLength = 120;

    // `vertical`: children side by side with a vertical divider.
    explicit PaneSplitView(bool vertical, QWidget* parent = nullptr);
    PaneSplitView(bool vertical, int minimumLength, QWidget* parent = nullptr);

    int minimumLength() const { return m_minimumLength; }

    bool isVertical() const { return orientation() == Qt::Horizontal; }
    int dividerThickness() const { return handleWidth(); }

    // Where divider `index` (between children index and index + 1) may go
    // while dragged: never closer than minimumLength() to the far edge of
    // either child beside it.
    int constrainMinCoordinate(int proposed, int index) const;
    int constrainMaxCoordinate(int proposed, int index) const;
    // Moves divider `index` to `position` along the axis.
    void setDividerPosition(int index, int position);

protected:
    QSplitterHandle* createHandle() override;

private:
    int m_minimumLength = minimumPaneLength;
};

// The divider of a PaneSplitView: paints the divider colour and keeps its
// drags within the split view's limits.
class PaneSplitHandle : public QSplitterHandle {
    Q_OBJECT
public:
    PaneSplitHandle(Qt::Orientation orientation, PaneSplitView* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int pick(const QPoint& point) const;
    int m_mouseOffset = 0;
};

} // namespace morwick
