#pragma once

#include "core/DynamicColor.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <QMenu>

class QPainter;

namespace morwick {

// The flat, borderless symbol button of every chrome strip (tab bars, the
// status bar, find bars, the terminal strip). It shows one symbol tinted in
// the secondary label colour, in the label colour while the pointer is over
// it, on a rounded hover fill (the pressed fill while held down), and
// follows the interface scale when its owner calls applyChromeMetrics().
// Its owner places it, connects it and may give it a menu, which opens on a
// right click. The owner keeps the button; the button keeps no owner.
//
// The chrome's other buttons (the status bar's text buttons, the sidebar's
// mode and folder buttons) are ChromeButtons that draw their own content:
// they share its hover and pressed state, its fills and its focus ring.
class ChromeButton : public QAbstractButton {
    Q_OBJECT
public:
    // The owners' constructor: the symbol, its tooltip (also the accessible
    // name) and its point size at interface scale 1.
    ChromeButton(const QString& symbol, const QString& toolTip, double pointSize, QWidget* parent = nullptr);
    // A button without a symbol (no image until setSymbol()).
    explicit ChromeButton(QWidget* parent = nullptr);

    bool isHovered() const { return m_isHovered; }
    const QString& symbolName() const { return m_symbolName; }
    double symbolSize() const { return m_symbolSize; }
    // Whether a symbol image is shown (the symbol exists).
    bool hasImage() const { return m_hasImage; }
    // The point size the symbol is drawn at now.
    double imagePointSize() const { return m_imagePointSize; }

    // How far the hover fill and the focus ring stand in from the bounds,
    // horizontally and vertically; not scaled.
    QSizeF fillInsets() const { return m_fillInsets; }
    void setFillInsets(const QSizeF& insets);

    // The symbol's tint; the pointer entering sets the label colour and
    // leaving the secondary label colour, whatever was set.
    const DynamicColor& contentTintColor() const { return m_tint; }
    void setContentTintColor(const DynamicColor& color);

    // The menu a right click opens; none by default. Not owned.
    QMenu* menu() const { return m_menu; }
    void setMenu(QMenu* menu) { m_menu = menu; }

    // Re-reads the interface scale: the symbol's point size and the
    // button's size hint.
    virtual void applyChromeMetrics();
    // Shows another symbol; the same name again does nothing.
    void setSymbol(const QString& name);

    // The rounded rectangle of the hover fill and the focus ring.
    virtual QRectF focusRingMaskBounds() const;
    // How many times the symbol image was rebuilt (tests).
    int imageBuildCount() const { return m_imageBuilds; }

    QSize sizeHint() const override;

protected:
    // The pressed fill while held down, else the hover fill while the
    // pointer is over the button (with `fillsOnHover`), rounded in `shape`.
    void drawStateFill(QPainter& painter, const QRectF& shape, bool fillsOnHover) const;
    // The focus ring just inside `shape`, while the button has the focus.
    void drawFocusRing(QPainter& painter, const QRectF& shape) const;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUp();

    bool m_isHovered = false;
    QString m_symbolName;
    double m_symbolSize = 12;
    QSizeF m_fillInsets{2, 2};
    DynamicColor m_tint;
    QPointer<QMenu> m_menu;
    bool m_hasImage = false;
    double m_imagePointSize = 0;
    int m_imageBuilds = 0;
};

} // namespace morwick
