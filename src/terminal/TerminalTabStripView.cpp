/*
 * Draws the terminal tabs and turns pointer input into callbacks. setTabs() stores what the owner
 * pushes and drops the measured frames, and painting then works from that state and the hover,
 * press and drag state kept with the base class. A press selects or closes at once, moves beyond
 * the threshold start a ghost and a drop slot, and the release clears the drag before it reports a
 * reorder. The strip never changes its own order or selection: it shows the old state until the
 * owner calls setTabs() again.
 */
#include "terminal/TerminalTabStripView.h"

#include "core/AccentColor.h"
#include "core/AppSettings.h"
#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/ShortcutOverrides.h"
#include "core/TabNumberShortcut.h"
#include "core/Theme.h"
#include "platform/Appearance.h"
#include "widgets/ChromeButton.h"
#include "widgets/TabDrawing.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace morwick {

namespace {

double pad(double n)
{
    return Chrome::pad(n);
}

// The strip has two buttons at its right end: new terminal and hide.
constexpr int buttonCount = 2;

} // namespace

TerminalTabStripView::TerminalTabStripView(QWidget* parent)
    : TabStripView(TabStripInteraction::SecondClick::presses, buttonCount, parent)
{
    m_newButton = new ChromeButton(QStringLiteral("plus"), QStringLiteral("New Terminal"), 12, this);
    m_hideButton = new ChromeButton(QStringLiteral("xmark"), QStringLiteral("Hide Bottom Terminal Panel"), 12, this);
    connect(m_newButton, &QAbstractButton::clicked, this, [this] {
        if (onNewSession)
            onNewSession();
    });
    connect(m_hideButton, &QAbstractButton::clicked, this, [this] {
        if (onHideDrawer)
            onHideDrawer();
    });
    setAccessibleName(QStringLiteral("Terminals"));
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
    // Shortcut labels are looked up and measured while painting, so a repaint is enough here; a
    // scale change needs new frames and button places as well.
    connect(&ShortcutOverrides::shared(), &ShortcutOverrides::changed, this, [this] { update(); });
    connect(&Appearance::shared(), &Appearance::displayOptionsChanged, this, [this] { update(); });
    // Comes after both buttons exist, since it uses them without a check.
    applyChromeMetrics();
}

TerminalTabStripView::~TerminalTabStripView() = default;

// Titles and ids are parallel lists: entry i of each describes the same tab. A selected index
// outside the list is allowed and simply leaves no tab drawn as selected.
void TerminalTabStripView::setTabs(const QStringList& titles, const QList<QUuid>& ids, int selectedIndex)
{
    m_titles = titles;
    m_tabIDs = ids;
    m_selectedIndex = selectedIndex;
    invalidateTabLayout();
    update();
}

QFont TerminalTabStripView::shortcutFont()
{
    return ChromeFont::system(Chrome::size(10.5, 9));
}

void TerminalTabStripView::applyChromeMetrics()
{
    m_newButton->applyChromeMetrics();
    m_hideButton->applyChromeMetrics();
    invalidateTabLayout();
    layoutButtons({m_hideButton, m_newButton});
    update();
}

bool TerminalTabStripView::showsCloseBox(int index)
{
    return index >= 0 && index < m_titles.size() && (index == m_selectedIndex || hoveredIndex() == index);
}

void TerminalTabStripView::resizeEvent(QResizeEvent* event)
{
    TabStripView::resizeEvent(event);
    layoutButtons({m_hideButton, m_newButton});
}

// ---- Drawing

void TerminalTabStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::tabStripSurface().current());
    drawBottomHairline(painter);
    // The selected tab is painted after the others so that its shape lies over its neighbours'
    // edges. The drop marker and then the ghost go on top of all tabs.
    for (int i = 0; i < m_titles.size(); ++i) {
        if (i != m_selectedIndex)
            drawTab(painter, i);
    }
    if (m_selectedIndex >= 0 && m_selectedIndex < m_titles.size())
        drawTab(painter, m_selectedIndex);
    drawDropIndicator(painter);
    // The pixmap is null while a separate window carries the ghost, so the tab is never shown
    // floating twice.
    if (dragArmed() && !m_stripGhost.isNull()) {
        painter.setOpacity(DragGhostWindow::opacity);
        painter.drawPixmap(m_dragPoint - interaction().grabOffset(), m_stripGhost);
    }
}

void TerminalTabStripView::drawBottomHairline(QPainter& painter)
{
    // The line is one device pixel thick: 0.5 at a ratio of 2, which is also assumed until there
    // is a native window. The lower bound of 1 keeps it from growing beyond one unit.
    const double ratio = window() && window()->windowHandle() ? devicePixelRatioF() : 2.0;
    const double t = 1.0 / std::max(ratio, 1.0);
    const QColor color = Theme::separatorPair().chosen(Theme::increasesContrast()).current();
    const bool selected = m_selectedIndex >= 0 && m_selectedIndex < m_titles.size();
    TabDrawing::drawBottomHairline(painter, width(), height(), t, color,
                                   selected ? std::optional(tabRect(m_selectedIndex)) : std::nullopt);
}

void TerminalTabStripView::drawTab(QPainter& painter, int i)
{
    if (dragArmed() && draggingIndex() == i)
        return; // the dragged tab's place stays empty
    const QRectF r = tabRect(i);
    const bool selected = i == m_selectedIndex;
    const bool hovered = hoveredIndex() == i;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (selected)
        painter.fillPath(TabDrawing::tabShape(r), Theme::editorSurface().current());
    else if (hovered)
        painter.fillPath(TabDrawing::tabShape(r), Theme::hoverFill().current());

    // The line stands at the tab's right edge and is left out on both sides of the selected tab
    // and after the last one. With four tabs and tab 2 selected, only tab 0 draws it.
    if (!selected && i + 1 != m_selectedIndex && i + 1 < m_titles.size()) {
        const QColor separator = Theme::subtleSeparatorPair().chosen(Theme::increasesContrast()).current();
        painter.fillRect(QRectF(r.right(), r.top() + pad(7), 1.0, r.height() - pad(14)), separator);
    }

    const QFont font = titleFont(selected);
    const QColor titleColor = selected ? Theme::labelColor().current() : Theme::systemTertiaryLabel().current();
    const QRectF box = closeBox(i);
    double titleWidth = 0;
    // These tabs give up room for the close box instead of the shortcut label, so the title must
    // end before the box.
    if (selected || hovered) {
        titleWidth = box.left() - r.left() - pad(14);
    } else {
        titleWidth = r.width() - pad(19);
        if (const std::optional<QString> label = TabNumberShortcut::display(i)) {
            const QFont labelFont = shortcutFont();
            const QFontMetricsF labelMetrics(labelFont);
            const double labelWidth = labelMetrics.horizontalAdvance(*label);
            const double labelHeight = labelMetrics.height();
            const QRectF labelRect(r.right() - labelWidth - pad(8), r.center().y() - labelHeight / 2, labelWidth,
                                   labelHeight);
            // What is left for the title between its left margin and a gap before the label.
            // Taking pad(n) as n, a tab 120 wide with a label of 20 leaves 92 - 11 - 6 = 75, so
            // the label is drawn. At a width of 70 only 25 would be left, less than 30, so the
            // label is dropped and the title keeps 70 - 19 = 51.
            const double candidate = labelRect.left() - r.left() - pad(11) - pad(6);
            if (candidate >= pad(30)) {
                painter.setFont(labelFont);
                painter.setPen(Theme::systemQuaternaryLabel().current());
                painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, *label);
                titleWidth = candidate;
            }
        }
    }
    const QFontMetricsF metrics(font);
    const double h = std::ceil(metrics.ascent() + metrics.descent());
    // A very narrow tab can make the width negative; it is held at 0 before the title is cut to
    // fit.
    const QRectF titleRect(r.left() + pad(11), r.center().y() - h / 2, std::max(0.0, titleWidth), h);
    painter.setFont(font);
    painter.setPen(titleColor);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_titles[i], Qt::ElideRight, titleRect.width()));

    // Hover is tested first because a tab can be both hovered and selected, and only the hovered
    // one may show its box highlighted.
    if (hovered)
        TabDrawing::drawCloseBox(painter, box, hoveredClose());
    else if (selected)
        TabDrawing::drawCloseBox(painter, box, false);
    painter.restore();
}

void TerminalTabStripView::drawDropIndicator(QPainter& painter)
{
    if (!dragArmed() || !dropIndex())
        return;
    const double x = dropMarkX(0);
    QPainterPath marker;
    // Two units wide and centred on x.
    marker.addRoundedRect(QRectF(x - 1, pad(5), 2, height() - pad(5)), 1, 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(marker, AccentColor::control());
    painter.restore();
}

// ---- Pointer

// A press on a close box that the tab draws closes the tab; anywhere else
// on a tab it selects the tab and may start a drag. A close box that is not
// drawn (the pointer has not been over the tab since the tabs moved) is part
// of the tab's body. A middle press closes the tab under it; the click count
// plays no part (a second press is a press).
void TerminalTabStripView::tabPressed(const TabStripInteraction::Outcome& outcome, const QPointF& point)
{
    switch (outcome.action) {
    case TabStripInteraction::Action::closeTab:
        if (onCloseTab)
            onCloseTab(outcome.index);
        break;
    case TabStripInteraction::Action::selectTab:
        // The drag state is reset before the callback, whose handler may call setTabs(). Clearing
        // the slot keeps one from an earlier drag from being used.
        m_dragPoint = point;
        setDropIndex(std::nullopt);
        if (onSelect)
            onSelect(outcome.index);
        break;
    case TabStripInteraction::Action::pressStrip:
    case TabStripInteraction::Action::doubleClickStrip:
    case TabStripInteraction::Action::none:
        break;
    }
}

void TerminalTabStripView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    // Without a tab held by the left button this is no drag, and the base class handles the move.
    if (!(event->buttons() & Qt::LeftButton) || !interaction().heldIndex()) {
        TabStripView::mouseMoveEvent(event);
        return;
    }
    if (!interaction().isDragging()) {
        // Gives an index only once the pointer has gone far enough, so the ghost is made once per
        // drag and a shaky click moves nothing.
        const std::optional<int> index = interaction().dragToBegin(point);
        if (!index)
            return;
        beginDragGhost(*index);
    }
    updateDragGhost(point);
    updateDropIndex(point);
    update();
}

void TerminalTabStripView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        TabStripView::mouseReleaseEvent(event);
        return;
    }
    // Read before endDrag(), which clears all three. The callback runs after it, so a handler that
    // replaces the tabs finds no drag in progress. After a plain click armed is false and only the
    // clearing takes place.
    const bool armed = dragArmed();
    const std::optional<int> from = draggingIndex();
    const std::optional<int> slot = dropIndex();
    endDrag();
    if (armed && from && slot && onReorder) {
        // The slot is a place to insert at, not the tab's final index, so it is converted first;
        // without a target nothing is reported.
        if (const std::optional<int> to = TabStripInteraction::reorderTarget(*from, *slot))
            onReorder(*from, *to);
    }
    event->accept();
}

void TerminalTabStripView::endDrag()
{
    // Both kinds of ghost are cleared below, whichever was in use.
    interaction().release();
    setDropIndex(std::nullopt);
    m_dragGhost.hide();
    m_stripGhost = QPixmap();
    update();
}

void TerminalTabStripView::beginDragGhost(int index)
{
    const QRectF r = tabRect(index);
    const QPixmap image = snapshot(r);
    // The drag goes on without a ghost; the drop marker still follows the pointer.
    if (image.isNull())
        return;
    // Exactly one kind of ghost is set up. The window starts right over the tab, so the tab seems
    // to lift off in place.
    if (DragGhostWindow::canPlaceWindows() && window()->windowHandle())
        m_dragGhost.show(image, mapToGlobal(r.topLeft()).toPoint());
    else
        m_stripGhost = image;
}

void TerminalTabStripView::updateDragGhost(const QPointF& point)
{
    // The ghost inside the strip is painted from this point on the next repaint, while a ghost
    // window has to be moved here. Subtracting the grab offset keeps the grabbed spot under the
    // pointer.
    m_dragPoint = point;
    if (m_dragGhost.panel())
        m_dragGhost.moveTo(mapToGlobal(point - interaction().grabOffset()).toPoint());
}

void TerminalTabStripView::updateDropIndex(const QPointF& point)
{
    setDropIndex(insertionIndex(point));
}

// ---- Menu

QMenu* TerminalTabStripView::menuFor(const QPointF& point)
{
    const std::optional<int> index = interaction().openMenu(point);
    // The id list is checked by its own length, since setTabs() does not compare it with the
    // titles.
    if (!index || *index >= m_tabIDs.size())
        return nullptr;
    // The menu names its tab by id: the tabs may move while it is open.
    m_menuTabID = m_tabIDs[*index];
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Rename Tab…"), this, &TerminalTabStripView::contextRenameTab);
    menu->addAction(QStringLiteral("Close Tab"), this, &TerminalTabStripView::contextCloseTab);
    return menu;
}

void TerminalTabStripView::contextRenameTab()
{
    if (m_menuTabID && onRenameTab)
        onRenameTab(*m_menuTabID);
}

void TerminalTabStripView::contextCloseTab()
{
    if (!m_menuTabID)
        return;
    // The callback takes an index, so the id is looked up again now. If the menu was opened on tab
    // 2 and tab 0 has gone since, this gives 1; if the tab itself has gone it gives -1 and nothing
    // is closed.
    const qsizetype index = m_tabIDs.indexOf(*m_menuTabID);
    if (index >= 0 && onCloseTab)
        onCloseTab(int(index));
}

} // namespace morwick
