#pragma once

#include "quickopen/OverlayListModel.h"

#include <QStyledItemDelegate>

namespace morwick {

// Draws the rows of an overlay list over the selection plate. Two styles:
// quick open's two lines (a 15-point primary line truncated at its end and
// a 13-point secondary line truncated in the middle) and the palette's
// title (14 points) with its shortcut at the trailing edge. Matched
// characters are semibold in the brighter match colour of their line.
class OverlayRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Style { twoLines, titleAndShortcut };

    OverlayRowDelegate(Style style, int rowHeight, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text shown in `width` and where the matches fall in it: cut at
    // the end or in the middle with "…" when it does not fit.
    struct Shown {
        QString text;
        QList<Range> matches;
    };
    static Shown elided(const QString& text, const QList<Range>& matches, const QFont& font, double width,
                        Qt::TextElideMode mode);

private:
    void paintLine(QPainter& painter, const QPointF& topLeft, double width, const QString& text,
                   const QList<Range>& matches, const QFont& font, const QColor& color, const QColor& matchColor,
                   Qt::TextElideMode mode) const;

    Style m_style;
    int m_rowHeight;
};

} // namespace morwick
