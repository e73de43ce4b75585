/*
 * Lays out and draws a file cell, both as a widget and straight onto a list's painter. layout() is
 * the one source of positions: paintCell() draws by it, and the widget places its text field by
 * it, so a name stays put when a row switches to the widget for editing. The widget paints the
 * icon and pin itself and leaves the name to the field. The field's read-only flag doubles as the
 * editing state.
 */
#include "sidebar/FileCellView.h"

#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"
#include "platform/NativePath.h"
#include "widgets/FileIcon.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace morwick {

namespace {

void drawIcon(QPainter& painter, const QRectF& box, const FileNode& node)
{
    FileIcon::draw(painter, box, node.isDirectory() ? FileIcon::folder() : FileIcon::style(node.path()), 12, node.name());
}

} // namespace

QColor FileCellView::titleColor(const FileNode& node)
{
    return (node.link() == FileNode::Link::broken ? Theme::tertiaryLabel() : Theme::labelColor()).current();
}

FileCellView::FileCellView(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FileCell"));
    m_label->setFrame(false);
    m_label->setReadOnly(true);
    m_label->setFocusPolicy(Qt::NoFocus);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    applyChromeMetrics();
}

void FileCellView::configure(const FileNode::Ptr& node, const std::optional<QString>& displayName, bool isPinned)
{
    // The cell may have been in editing, so the field is made frameless, read-only and transparent
    // to clicks again.
    m_node = node;
    m_isPinned = isPinned;
    m_label->setFrame(false);
    m_label->setReadOnly(true);
    m_label->setFocusPolicy(Qt::NoFocus);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Only an absent display name falls back to the node's name; an empty one is shown as given.
    // With neither name nor node the title is empty.
    m_label->setText(displayName ? *displayName : (node ? NativePath::displayed(node->name()) : QString()));
    // Setting the text leaves the cursor at its end, which would scroll a long name to its tail;
    // moving it back shows the beginning.
    m_label->setCursorPosition(0);
    applyChromeMetrics();
}

void FileCellView::beginEditing()
{
    m_label->setReadOnly(false);
    m_label->setFrame(true);
    m_label->setFocusPolicy(Qt::StrongFocus);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_label->setStyleSheet(QString());
    m_label->setAutoFillBackground(true);
}

bool FileCellView::isEditing() const { return !m_label->isReadOnly(); }

QFont FileCellView::labelFont() { return ChromeFont::system(Chrome::size(13, 9)); }

void FileCellView::applyChromeMetrics()
{
    m_label->setFont(labelFont());
    // Rounding outwards to whole pixels keeps the field from being smaller than the computed area.
    m_label->setGeometry(layout(rect(), m_isPinned).label.toAlignedRect());
    update();
}

// Works inwards from both edges and gives the label what remains. If pad() returned its numbers
// unchanged, a pinned cell 200 wide would have its icon at 2 to 18, its pin at 181 to 192 and its
// label at 25 to 177. Unpinned, the pin has no width and the label runs to 192.
FileCellView::Layout FileCellView::layout(const QRectF& bounds, bool isPinned)
{
    const double iconSide = Chrome::pad(16);
    const double midY = bounds.center().y();
    Layout result;
    result.icon = QRectF(bounds.left() + Chrome::pad(2), midY - iconSide / 2, iconSide, iconSide);
    const double pinWidth = isPinned ? Chrome::pad(11) : 0;
    const double pinHeight = Chrome::pad(16);
    const double pinRight = bounds.right() - Chrome::pad(8);
    result.pin = QRectF(pinRight - pinWidth, midY - pinHeight / 2, pinWidth, pinHeight);
    const double labelLeft = result.icon.right() + Chrome::pad(7);
    const double labelRight = result.pin.left() - (isPinned ? Chrome::pad(4) : 0);
    const double labelHeight = QFontMetricsF(labelFont()).height() + 4;
    // In a very narrow cell the right limit falls left of the label's start, so the width is held
    // at 0.
    result.label = QRectF(labelLeft, midY - labelHeight / 2, std::max(0.0, labelRight - labelLeft), labelHeight);
    return result;
}

void FileCellView::paintCell(QPainter& painter, const QRectF& bounds, const FileNode& node, const QString& title,
    bool isPinned, bool drawTitle)
{
    const Layout parts = layout(bounds, isPinned);
    drawIcon(painter, parts.icon, node);
    if (drawTitle) {
        // The font and pen are restored so that they do not leak into what the list paints next.
        painter.save();
        const QFont font = labelFont();
        painter.setFont(font);
        painter.setPen(titleColor(node));
        const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, parts.label.width());
        painter.drawText(parts.label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        painter.restore();
    }
    if (isPinned) {
        const double side = Chrome::size(9, 6);
        const QRectF box(parts.pin.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        SystemSymbols::draw(painter, QStringLiteral("pin"), box, Theme::systemTertiaryLabel().current(), 1.25);
    }
}

void FileCellView::paintEvent(QPaintEvent*)
{
    // A cell not yet bound by configure(), or bound to no node, paints nothing.
    if (!m_node)
        return;
    QPainter painter(this);
    // The name is the field's to draw.
    paintCell(painter, rect(), *m_node, QString(), m_isPinned, false);
}

void FileCellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manager places the field, so each resize has to.
    m_label->setGeometry(layout(rect(), m_isPinned).label.toAlignedRect());
}

} // namespace morwick
