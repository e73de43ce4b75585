/*
 * Draws the rows of the vault switcher from the public fields rows, currentFolder and
 * firstActionIndex; the item model contributes no more than the row number. Measuring and painting
 * read the same fields, so these have to match the model before the list asks for sizes or
 * repaints. The checkmark and the separator are decided while painting, which means a changed
 * field shows once the view is updated. Title and symbol depend on the row alone and need no
 * delegate instance.
 */
#include "sidebar/VaultSwitcherRowView.h"

#include "core/AccentColor.h"
#include "core/ChromeFont.h"
#include "core/SystemSymbols.h"
#include "core/Theme.h"
#include "sidebar/VaultLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace morwick {

namespace {

// The two text colours of overlay lists.
QColor nameColor() { return Theme::dynamic(QColor::fromRgbF(0.24f, 0.24f, 0.24f), QColor::fromRgbF(0.9f, 0.9f, 0.9f)).current(); }

QColor pathColor()
{
    return Theme::dynamic(QColor::fromRgbF(0.42f, 0.49f, 0.60f), QColor::fromRgbF(0.62f, 0.67f, 0.76f)).current();
}

// The symbol box starts 16 from the left edge and is 14 wide, so it ends at 30 and leaves a gap of
// 8 before the text at 38.
constexpr double leadingWithSymbol = 38;
constexpr double leadingPlain = 16;
constexpr double trailing = 16;
constexpr double symbolSide = 14;

// The text is shortened before it is drawn, so one that is too long shows an ellipsis instead of
// being clipped at the edge of the box.
void drawText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::TextElideMode elide)
{
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, elide, box.width());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

VaultSwitcherRowView::VaultSwitcherRowView(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QString VaultSwitcherRowView::title(const VaultSwitcherRow& row)
{
    switch (row.kind) {
    case VaultSwitcherRow::Kind::vault: return QFileInfo(row.path).fileName();
    case VaultSwitcherRow::Kind::addCurrent: return VaultSwitcherRows::addCurrentTitle(row.path);
    case VaultSwitcherRow::Kind::empty: return QStringLiteral("No vaults yet");
    case VaultSwitcherRow::Kind::newVault: return QStringLiteral("New Vault…");
    case VaultSwitcherRow::Kind::manage: return QStringLiteral("Manage Vaults…");
    }
    return {};
}

QString VaultSwitcherRowView::symbol(const VaultSwitcherRow& row)
{
    switch (row.kind) {
    case VaultSwitcherRow::Kind::addCurrent: return QStringLiteral("plus");
    case VaultSwitcherRow::Kind::newVault: return QStringLiteral("folder.badge.plus");
    case VaultSwitcherRow::Kind::manage: return QStringLiteral("gearshape");
    case VaultSwitcherRow::Kind::vault:
    case VaultSwitcherRow::Kind::empty: return {};
    }
    return {};
}

// Paths are compared as plain strings, so both sides must be spelled alike. An add row holds the
// window's folder too, but its kind keeps the checkmark off it.
bool VaultSwitcherRowView::isCurrent(int index) const
{
    return currentFolder && index >= 0 && size_t(index) < rows.size()
        && rows[size_t(index)].kind == VaultSwitcherRow::Kind::vault && rows[size_t(index)].path == *currentFolder;
}

QSize VaultSwitcherRowView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(option.rect.width(), VaultSwitcherRows::rowHeight(rows, index.row()));
}

void VaultSwitcherRowView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    // A model row with no entry in rows paints nothing rather than reading past the vector.
    if (row < 0 || size_t(row) >= rows.size())
        return;
    const VaultSwitcherRow& item = rows[size_t(row)];
    // As a QRectF, right() is the true edge and not one less as with QRect: a row 300 wide leaves
    // 300 - 16 - 38 = 246 for a vault's text.
    const QRectF bounds = option.rect;
    // The view hands the same painter to row after row, so hint, font and pen changes are undone
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (option.state & QStyle::State_Selected) {
        QColor plate = AccentColor::control();
        plate.setAlphaF(0.16f);
        QPainterPath shape;
        shape.addRoundedRect(bounds.adjusted(6, 1, -6, -1), 6, 6);
        painter->fillPath(shape, plate);
    }
    if (drawsTopSeparator(row)) {
        // One device pixel in logical units: at a pixel ratio of 2 the line is 0.5 high.
        const double hairline = 1.0 / std::max(1.0, painter->device()->devicePixelRatioF());
        painter->fillRect(QRectF(bounds.left() + 8, bounds.top(), std::max(0.0, bounds.width() - 16), hairline),
            Theme::subtleSeparator().current());
    }

    if (item.kind == VaultSwitcherRow::Kind::vault) {
        if (isCurrent(row)) {
            const QRectF box(bounds.left() + 16, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide);
            SystemSymbols::draw(*painter, QStringLiteral("checkmark"), box.adjusted(1.5, 1.5, -1.5, -1.5),
                AccentColor::control(), 1.5);
        }
        const QFont nameFont = ChromeFont::system(14);
        const QFont pathFont = ChromeFont::system(12);
        const double nameHeight = QFontMetricsF(nameFont).height();
        const double pathHeight = QFontMetricsF(pathFont).height();
        const double left = bounds.left() + leadingWithSymbol;
        const double width = std::max(0.0, bounds.right() - trailing - left);
        // The name loses its tail, while the path loses its middle so that its start and its last
        // folder stay readable.
        drawText(*painter, QRectF(left, bounds.top() + 5, width, nameHeight), title(item), nameFont, nameColor(), Qt::ElideRight);
        drawText(*painter, QRectF(left, bounds.top() + 5 + nameHeight + 1, width, pathHeight),
            VaultLocation::display(item.path, QDir::homePath()), pathFont, pathColor(), Qt::ElideMiddle);
    } else {
        const QString name = symbol(item);
        if (!name.isEmpty()) {
            const QRectF box(bounds.left() + 16, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide);
            SystemSymbols::draw(*painter, name, box.adjusted(1.5, 1.5, -1.5, -1.5), Theme::tertiaryLabel().current(), 1.0);
        }
        // The placeholder has no symbol, so its text starts at 16 instead of 38.
        const double left = bounds.left() + (name.isEmpty() ? leadingPlain : leadingWithSymbol);
        const bool dimmed = item.kind == VaultSwitcherRow::Kind::empty;
        drawText(*painter, QRectF(left, bounds.top(), std::max(0.0, bounds.right() - trailing - left), bounds.height()),
            title(item), ChromeFont::system(13), dimmed ? Theme::tertiaryLabel().current() : nameColor(), Qt::ElideRight);
    }
    painter->restore();
}

} // namespace morwick
