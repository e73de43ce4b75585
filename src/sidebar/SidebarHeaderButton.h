#pragma once

#include "widgets/ChromeButton.h"

#include <QFont>

namespace morwick {

// The folder or vault name in the sidebar's footer strip, with a small
// up/down chevron before it: tertiary label colour, secondary under the
// pointer; a rounded hover fill, the pressed fill while held. A long name
// is shortened in the middle and never runs into the right padding.
class SidebarHeaderButton : public ChromeButton {
    Q_OBJECT
public:
    explicit SidebarHeaderButton(QWidget* parent = nullptr);

    const QString& folderName() const { return m_folderName; }
    // Shows another name (re-applies the metrics).
    void setFolderName(const QString& name);
    // Whether the chevron is drawn (its symbol exists).
    bool hasImage() const { return m_hasImage; }

    // How far the chevron is lifted toward the text's centre line.
    static double markLift();

    void applyChromeMetrics() override;
    // The colour of the title and the chevron now.
    QColor titleColor() const;
    // The rounded rectangle of the fills and the focus ring.
    QRectF focusRingMaskBounds() const override;
    // Where the chevron and the title are drawn.
    QRectF imageRect() const;
    QRectF titleRect() const;
    // The title as drawn (shortened in the middle when it does not fit).
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_folderName;
    bool m_hasImage = false;
    double m_imageSide = 0;
    QFont m_font;
};

} // namespace morwick
