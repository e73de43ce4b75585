#pragma once

#include "textview/TextView.h"

#include <QPointer>
#include <QWidget>

namespace morwick {

class TextScrollView;

// A vertical ruler beside a text view (the gutter's base). It lives in the
// scroll view's left viewport margin, as thick as ruleThickness(); setting
// the thickness re-tiles the scroll view. Subclasses draw in
// drawHashMarksAndLabels() with y running down from the top of the visible
// area, and take the mouse, hover (mouse tracking is on) and context menu
// through the widget's own event handlers. Accessibility sees the ruler as a
// group whose children are the elements accessibilityChildren() lists; a
// subclass whose elements may have changed says so with
// accessibilityChildrenMayHaveChanged(), and the differences are announced.
class RulerView : public QWidget {
    Q_OBJECT
public:
    // One accessible element of the ruler: static text with a label, its
    // frame in the ruler's coordinates, and where it stands along the ruler
    // (a line number, say). Elements are listed with ascending positions; an
    // element keeps its position until the content beneath it moves.
    struct AccessibleElement {
        QString label;
        QRectF frame;
        int position = 0;
    };

    RulerView(TextView* clientView, TextScrollView* scrollView, QWidget* parent = nullptr);

    // The ruler's accessible children, in order; none by default.
    virtual QList<AccessibleElement> accessibilityChildren() const;
    // The elements may have changed (the marks, the lines or the visible
    // part): once the events of this turn are handled, accessibility lists
    // them again and announces what came, went or was renamed. Nothing while
    // accessibility is off.
    void accessibilityChildrenMayHaveChanged();

    TextView* clientView() const { return m_clientView; }
    TextScrollView* scrollView() const;
    void setScrollView(TextScrollView* view);
    qreal ruleThickness() const { return m_thickness; }
    void setRuleThickness(qreal thickness);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

protected:
    virtual void drawHashMarksAndLabels(QPainter* painter, const QRectF& rect);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateAccessibilityChildren();

    QPointer<TextView> m_clientView;
    QPointer<QWidget> m_scrollView; // a TextScrollView
    qreal m_thickness = 40;
    QColor m_backgroundColor = Qt::white;
    bool m_accessibilityUpdatePending = false;
};

} // namespace morwick
