#pragma once

#include <QAbstractButton>

class QPainterPath;

namespace morwick {

// What the small text buttons of the find bars share: their title font at
// the interface scale, hover tracking, restyling on appearance changes, the
// focus ring and the width their title needs plus a margin. Subclasses
// draw their own fills and choose the title's colour.
class FindButton : public QAbstractButton {
    Q_OBJECT
public:
    bool isHovered() const { return m_isHovered; }
    // Re-reads the title font after a change of state, appearance or scale.
    void restyle();
    const QFont& titleFont() const { return m_titleFont; }
    virtual QColor titleColor() const = 0;

    QSize sizeHint() const override;

protected:
    // `pointSize` and `weight` of the title at scale 1; `margin` the width
    // added to the title's.
    FindButton(const QString& title, double pointSize, QFont::Weight weight, double margin, QWidget* parent);

    // The focus ring over `shape`, then the centred title.
    void drawFocusAndTitle(QPainter& painter, const QPainterPath& shape);

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double m_pointSize;
    QFont::Weight m_weight;
    double m_margin;
    bool m_isHovered = false;
    QFont m_titleFont;
};

} // namespace morwick
