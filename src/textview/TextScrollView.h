#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>

#include "textview/RulerView.h"
#include "textview/TextView.h"

namespace morwick {


// The scroll view around a text view: the text view is its viewport, and a
// vertical ruler (the gutter) sits in the viewport's left margin, as thick as
// the ruler. Scrollers show only when there is something to scroll. The
// horizontal offset is never negative, and the vertical offset stays 0 while
// the whole text fits. Accessibility lists the text view and, while it
// shows, the ruler as the scroll view's children; the ruler coming or going
// is announced.
class TextScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextScrollView(QWidget* parent = nullptr);
    ~TextScrollView() override;

    // The view becomes the viewport; the scroll view takes ownership.
    void setDocumentView(TextView* view);
    TextView* documentView() const { return m_documentView; }

    QPointF visibleOrigin() const;
    QSizeF visibleSize() const;
    // Scrolls so that `point` (document coordinates) is at the top left, as
    // far as the scrollers allow.
    void scrollToPoint(const QPointF& point);

    bool hasHorizontalScroller() const { return m_hasHorizontalScroller; }
    void setHasHorizontalScroller(bool has);
    bool hasVerticalScroller() const { return m_hasVerticalScroller; }
    void setHasVerticalScroller(bool has);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    void setVerticalRuler(RulerView* ruler);
    RulerView* verticalRuler() const { return m_ruler; }
    void setRulersVisible(bool visible);
    bool rulersVisible() const { return m_rulersVisible; }
    // The ruler as accessibility lists it: the vertical ruler while rulers
    // are visible, else none.
    RulerView* shownRuler() const { return m_shownRuler; }

    // Lays out the ruler, the viewport margin and the scrollers again.
    virtual void retile();
    void updateScrollBars();

Q_SIGNALS:
    void boundsDidChange();

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the ruler along the viewport's left edge, as tall as the viewport.
    void placeRuler();
    // Lists the ruler for accessibility as it now shows, announcing the
    // change.
    void setShownRuler(RulerView* ruler);

    QPointer<TextView> m_documentView;
    QPointer<RulerView> m_ruler;
    QPointer<RulerView> m_shownRuler;
    bool m_rulersVisible = false;
    bool m_hasHorizontalScroller = false;
    bool m_hasVerticalScroller = true;
    bool m_updatingScrollBars = false;
    QColor m_backgroundColor = Qt::white;
};

} // namespace morwick
