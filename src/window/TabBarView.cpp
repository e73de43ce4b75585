/*
 * Paints a row of file tabs with three buttons, and turns mouse, menu and drag input into calls on
 * optional callbacks. Input never edits the tab list or the selection here: the owner pushes those
 * in through setItems and setSelectedIndex, which repaint and, while accessibility is active,
 * announce what changed. Presses go through the base's interaction object, and the outcome it
 * returns picks the callback. A tab drag runs to its end inside beginTabDrag and is tied to its
 * drop by a string token. Tooltips store tab rectangles, so they are rebuilt after each layout
 * change.
 */
#include "window/TabBarView.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "platform/Appearance.h"
#include "widgets/ChromeButton.h"
#include "core/SystemSymbols.h"
#include "widgets/TabDrawing.h"
#include "window/TabBarAccessible.h"
#include "window/TabDrag.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLineF>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWindow>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>
#include <utility>

namespace morwick {

namespace {

// Read from the palette on each call, so a new palette shows at the next repaint.
QColor accentColor()
{
    return QApplication::palette().color(QPalette::Highlight);
}

} // namespace

TabBarView::TabBarView(QWidget* parent)
    : TabStripView(TabStripInteraction::SecondClick::ignored, 3, parent)
{
    TabBarAccessible::install();
    setAcceptDrops(true);
    m_newTabButton = new ChromeButton(QStringLiteral("plus"), QStringLiteral("New Tab (Ctrl+N)"), 12, this);
    m_splitRightButton
        = new ChromeButton(QStringLiteral("rectangle.split.2x1"), QStringLiteral("Split Right (Ctrl+\\)"), 12, this);
    m_splitDownButton = new ChromeButton(QStringLiteral("rectangle.split.1x2"),
                                         QStringLiteral("Split Down (Ctrl+Shift+\\)"), 12, this);
    // The callbacks are looked up at click time, so they may be set or replaced after
    // construction; an unset one leaves its button without effect.
    connect(m_newTabButton, &QAbstractButton::clicked, this, [this] {
        if (onNewTab)
            onNewTab();
    });
    connect(m_splitRightButton, &QAbstractButton::clicked, this, [this] {
        if (onSplitRight)
            onSplitRight();
    });
    connect(m_splitDownButton, &QAbstractButton::clicked, this, [this] {
        if (onSplitDown)
            onSplitDown();
    });
    setAccessibleName(QStringLiteral("Open files"));

    // A new scale changes sizes and needs a fresh layout. The display options are read while
    // painting, so a repaint is enough for them. Passing this as context ends both connections
    // with the bar, which the shared objects may outlive.
    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
    connect(&Appearance::shared(), &Appearance::displayOptionsChanged, this, [this] { update(); });
}

TabBarView::~TabBarView() = default;

// Pairs each identity with the number of earlier items that have the same one, so duplicates stay
// distinct: A, B, A gives (A,0), (B,0), (A,1). The result runs parallel to items, index for index.
// If the first A goes, the second one's key becomes (A,0).
std::vector<TabBarView::TabKey> TabBarView::tabKeys(const QList<Item>& items)
{
    std::vector<TabKey> keys;
    keys.reserve(size_t(items.size()));
    for (const Item& item : items) {
        int earlier = 0;
        for (const TabKey& key : keys)
            earlier += key.first == item.identity ? 1 : 0;
        keys.emplace_back(item.identity, earlier);
    }
    return keys;
}

// Replaces all tabs at once. The selected index and key stay as they were, so call
// setSelectedIndex afterwards when the selection moved: it looks its key up in the items held at
// that moment.
void TabBarView::setItems(const QList<Item>& items)
{
    // Read once, so the two announcements below come as a pair or not at all.
    const bool announcing = QAccessible::isActive();
    if (announcing)
        TabBarAccessible::postTabsGoing(*this, items);
    const QList<Item> before = std::exchange(m_items, items);
    invalidateTabLayout();
    // Only an index past the new end is dropped: hovering tab 4 of a list cut to 3 clears the
    // hover, while hovering tab 1 keeps it for whichever tab now stands there.
    if (hoveredIndex() && *hoveredIndex() >= m_items.size())
        clearHover();
    rebuildToolTips();
    update();
    if (announcing)
        TabBarAccessible::postTabsChanged(*this, before);
}

// Accepts an index out of range, such as -1, as no selection: the number is kept, but there is no
// key, and the painting code checks the range before using it.
void TabBarView::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    std::optional<TabKey> selected;
    if (index >= 0 && index < m_items.size())
        selected = tabKeys(m_items)[size_t(index)];
    const std::optional<TabKey> before = std::exchange(m_selectedKey, selected);
    update();
    // Keys are compared, not indices. A tab inserted in front that moves the selection from 2 to 3
    // announces nothing, while a different tab at the same index does.
    if (before != selected && QAccessible::isActive())
        TabBarAccessible::postSelectionChanged(*this, before);
}

void TabBarView::setPaneFocused(bool focused)
{
    m_isPaneFocused = focused;
    update();
}

void TabBarView::setOpensOntoEditor(bool opens)
{
    m_opensOntoEditor = opens;
    update();
}

QStringList TabBarView::tabTitles() const
{
    QStringList titles;
    titles.reserve(m_items.size());
    for (const Item& item : m_items)
        titles.append(item.title);
    return titles;
}

// The order of the tests is the priority. Hover beats everything, so a dirty tab can still be
// closed with the pointer; dirty beats selected, so an unsaved active tab shows its dot until
// hovered. A missing file changes the mark only when the tab is also dirty.
TabBarView::AccessoryMark TabBarView::accessoryMark(int index)
{
    if (index < 0 || index >= m_items.size())
        return AccessoryMark::none;
    if (hoveredIndex() == index)
        return AccessoryMark::closeBox;
    const Item& item = m_items[index];
    if (item.isDirty)
        return item.isMissingOnDisk && Appearance::differentiateWithoutColor() ? AccessoryMark::missingMark
                                                                               : AccessoryMark::dirtyDot;
    if (index == m_selectedIndex && m_isPaneFocused)
        return AccessoryMark::closeBox;
    return AccessoryMark::none;
}

// Stores rectangles, not indices, so it must run again whenever the items, the scale or the width
// change. Tabs without a tooltip are skipped, so positions in this list need not match tab
// indices.
void TabBarView::rebuildToolTips()
{
    m_toolTips.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].toolTip)
            m_toolTips.append({tabRect(i), *m_items[i].toolTip});
    }
}

// The buttons take the new scale before they are placed, and the old tab layout is dropped before
// the tooltips ask for rectangles.
void TabBarView::applyChromeMetrics()
{
    m_newTabButton->applyChromeMetrics();
    m_splitRightButton->applyChromeMetrics();
    m_splitDownButton->applyChromeMetrics();
    invalidateTabLayout();
    updateGeometry();
    layoutButtons({m_splitDownButton, m_splitRightButton, m_newTabButton});
    rebuildToolTips();
    update();
}

QSize TabBarView::sizeHint() const
{
    return QSize(400, int(Chrome::pad(36)));
}

// Zero width lets a layout squeeze the bar as narrow as it likes, while the height holds.
QSize TabBarView::minimumSizeHint() const
{
    return QSize(0, int(Chrome::pad(36)));
}

void TabBarView::resizeEvent(QResizeEvent* event)
{
    TabStripView::resizeEvent(event);
    layoutButtons({m_splitDownButton, m_splitRightButton, m_newTabButton});
    rebuildToolTips();
}

QPainterPath TabBarView::tabShape(const QRectF& r)
{
    return TabDrawing::tabShape(r);
}

void TabBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::tabStripSurface().current());
    // The line goes down before the tabs when the bar opens onto the editor, so tabs paint over
    // it; otherwise it is drawn after them and stays on top.
    if (m_opensOntoEditor)
        drawBottomHairline(painter);
    for (int i = 0; i < m_items.size(); ++i) {
        if (i != m_selectedIndex)
            drawTab(painter, i);
    }
    // The selected tab is painted last so that its shape lies over its neighbours.
    if (m_selectedIndex >= 0 && m_selectedIndex < m_items.size())
        drawTab(painter, m_selectedIndex);
    if (!m_opensOntoEditor)
        drawBottomHairline(painter);
    drawDropMark(painter);
}

void TabBarView::drawBottomHairline(QPainter& painter)
{
    const double ratio = devicePixelRatioF();
    // One device pixel in logical units: a ratio of 2 gives 0.5.
    const double t = ratio > 0 ? 1.0 / ratio : 0.5;
    const QColor color = Theme::separatorPair().chosen(Appearance::increaseContrast()).current();
    // The range check matters, because tabRect is asked for the selected tab only when this holds.
    const bool opensUnderActive
        = m_isPaneFocused && m_opensOntoEditor && m_selectedIndex >= 0 && m_selectedIndex < m_items.size();
    TabDrawing::drawBottomHairline(painter, width(), height(), t, color,
                                   opensUnderActive ? std::optional(tabRect(m_selectedIndex)) : std::nullopt);
}

void TabBarView::drawTab(QPainter& painter, int i)
{
    const QRectF r = tabRect(i);
    const Item& item = m_items[i];
    const bool active = i == m_selectedIndex;
    const bool focusedActive = active && m_isPaneFocused;
    const bool hovered = hoveredIndex() == i;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The selected tab of an unfocused pane gets no fill of its own, only the hover fill.
    if (focusedActive)
        painter.fillPath(tabShape(r), Theme::editorSurface().current());
    else if (hovered)
        painter.fillPath(tabShape(r), Theme::hoverFill().current());

    // The separator at a tab's right edge is left out on both sides of the focused selected tab
    // and after the last one. With five tabs and index 2 selected, only 0 and 3 draw theirs.
    const bool nextIsFocusedActive = i + 1 == m_selectedIndex && m_isPaneFocused;
    if (!focusedActive && !nextIsFocusedActive && i != m_items.size() - 1) {
        const QColor separator = Theme::subtleSeparatorPair().chosen(Appearance::increaseContrast()).current();
        painter.fillRect(QRectF(r.right(), r.top() + Chrome::pad(7), 1.0, r.height() - Chrome::pad(14)), separator);
    }

    QColor titleColor;
    if (focusedActive)
        titleColor = Theme::labelColor().current();
    else if (active)
        titleColor = Theme::systemSecondaryLabel().current();
    else
        titleColor = Theme::systemTertiaryLabel().current();
    const QFont font = titleFont(focusedActive);

    const QRectF box = accessoryBox(i);
    // True in every case where accessoryMark returns a mark, so the title never runs under it.
    const bool reserved = item.isDirty || hovered || focusedActive;
    // With pad leaving numbers unchanged and a tab 160 wide, an unreserved title starts at 11 and
    // is 141 wide, ending 8 short of the edge. A pin shifts the start to 24 and cuts the width to
    // 128, so the end stays at 152. A reserved title ends 3 before the box.
    double titleWidth = reserved ? (box.left() - r.left()) - Chrome::pad(14) : r.width() - Chrome::pad(19);
    double titleX = r.left() + Chrome::pad(11);
    if (item.isPinned) {
        titleX += Chrome::pad(13);
        titleWidth = std::max(0.0, titleWidth - Chrome::pad(13));
    }
    const QFontMetricsF metrics(font);
    const double titleHeight = std::ceil(metrics.ascent() + metrics.descent());
    const QRectF titleRect(titleX, r.center().y() - titleHeight / 2, std::max(0.0, titleWidth), titleHeight);

    if (item.isPinned) {
        const double side = Chrome::pad(9);
        SystemSymbols::draw(painter, QStringLiteral("pin"),
                            QRectF(r.left() + Chrome::pad(11), r.center().y() - side / 2, side, side), titleColor);
    }

    painter.setFont(font);
    painter.setPen(titleColor);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(item.title, Qt::ElideRight, titleRect.width()));

    switch (accessoryMark(i)) {
    case AccessoryMark::closeBox:
        drawCloseBox(painter, box, hovered && hoveredClose());
        break;
    case AccessoryMark::dirtyDot: {
        const double d = Chrome::pad(6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(item.isMissingOnDisk ? Theme::warningMark().current() : accentColor());
        painter.drawEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
        break;
    }
    case AccessoryMark::missingMark:
        drawMissingMark(painter, box, Theme::warningMark().current());
        break;
    case AccessoryMark::none:
        break;
    }
    painter.restore();
}

void TabBarView::drawCloseBox(QPainter& painter, const QRectF& box, bool highlighted)
{
    TabDrawing::drawCloseBox(painter, box, highlighted);
}

// Fills an upright triangle centred in the box, so the mark differs from the dot by shape and not
// just by colour.
void TabBarView::drawMissingMark(QPainter& painter, const QRectF& box, const QColor& color)
{
    const double w = Chrome::pad(8), h = Chrome::pad(7);
    const QRectF t(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    QPainterPath path;
    path.moveTo(t.center().x(), t.top());
    path.lineTo(t.right(), t.bottom());
    path.lineTo(t.left(), t.bottom());
    path.closeSubpath();
    painter.fillPath(path, color);
}

// The parts always come in this order. Unlike the drawn mark, a missing file is named here even
// when the tab has no unsaved changes.
QString TabBarView::accessibilityDescription(const Item& item)
{
    QStringList parts{item.title};
    if (item.isPinned)
        parts << QStringLiteral("pinned");
    if (item.isMissingOnDisk)
        parts << QStringLiteral("missing on disk");
    if (item.isDirty)
        parts << QStringLiteral("unsaved changes");
    return parts.join(QStringLiteral(", "));
}

// A click on a tab's close box closes it, but only where the box is drawn
// (the hovered tab, or the clean active tab of the focused pane); a single
// click elsewhere on a tab selects it and may start a drag; a double click
// on the empty bar opens a new tab, any other click there reports the bar
// clicked and may move the window.
void TabBarView::click(const QPointF& point, int clickCount)
{
    // Only a press on the empty strip may arm a window move, so any point left from an earlier
    // press is dropped first.
    m_windowDragPoint.reset();
    const TabStripInteraction::Outcome outcome
        = interaction().press(point, TabStripInteraction::Button::left, clickCount);
    switch (outcome.action) {
    case TabStripInteraction::Action::closeTab:
        if (onClose)
            onClose(outcome.index);
        break;
    case TabStripInteraction::Action::selectTab:
        if (onSelect)
            onSelect(outcome.index);
        break;
    case TabStripInteraction::Action::doubleClickStrip:
        if (onNewTab)
            onNewTab();
        break;
    case TabStripInteraction::Action::pressStrip:
        if (onBarClicked)
            onBarClicked();
        // Arms the window move; mouseMoveEvent starts it once the pointer has travelled the drag
        // distance.
        m_windowDragPoint = point;
        break;
    case TabStripInteraction::Action::none:
        break;
    }
}

// Middle presses skip click(), and closing is the only outcome they act on. Buttons other than
// left and middle go to the base class and return before the accept below.
void TabBarView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        click(event->position(), 1);
    } else if (event->button() == Qt::MiddleButton) {
        const TabStripInteraction::Outcome outcome
            = interaction().press(event->position(), TabStripInteraction::Button::middle, 1);
        if (outcome.action == TabStripInteraction::Action::closeTab && onClose)
            onClose(outcome.index);
    } else {
        TabStripView::mousePressEvent(event);
        return;
    }
    event->accept();
}

// Qt sends this event in place of the second press, so the count of 2 has to be supplied here.
void TabBarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        click(event->position(), 2);
    event->accept();
}

void TabBarView::mouseReleaseEvent(QMouseEvent* event)
{
    interaction().release();
    m_windowDragPoint.reset();
    TabStripView::mouseReleaseEvent(event);
}

void TabBarView::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position());
    const QPointF p = event->position();
    // An armed window move takes precedence, so one press never starts both a window move and a
    // tab drag.
    if (m_windowDragPoint && (event->buttons() & Qt::LeftButton)) {
        // The empty bar moves the window, where the window system lets it.
        if (QLineF(*m_windowDragPoint, p).length() >= QApplication::startDragDistance()) {
            // Disarmed before the system takes over, so later moves cannot start it again.
            m_windowDragPoint.reset();
            if (QWindow* handle = window()->windowHandle())
                handle->startSystemMove();
        }
    } else if (event->buttons() & Qt::LeftButton) {
        if (const std::optional<int> index = interaction().dragToBegin(p)) {
            beginTabDrag(*index);
            // The bar may have been destroyed during the drag, so no member may be touched after
            // it.
            return;
        }
    }
    TabStripView::mouseMoveEvent(event);
}

void TabBarView::beginTabDrag(int index)
{
    // The drag runs to its end here: no press is left after it.
    const QPointF pressPoint = interaction().pressPoint();
    interaction().release();
    if (!makeDragToken)
        return;
    // The owner can refuse the drag by returning no token.
    const std::optional<QString> token = makeDragToken(index);
    if (!token)
        return;
    m_draggingToken = token;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(TabDrag::pasteboardType), token->toUtf8());
    // The drag belongs to the application, not to this bar: a drop can
    // close the bar's pane before the drag returns.
    auto* drag = new QDrag(qApp);
    drag->setMimeData(data);
    const QRectF frame = tabRect(index);
    drag->setPixmap(snapshot(frame));
    // Keeps the picture under the pointer where the tab was grabbed: a tab at x 200 pressed at 230
    // gives a hot spot 30 in.
    drag->setHotSpot((pressPoint - frame.topLeft()).toPoint());
    const QPointer<TabBarView> self(this);
    const TabDrag::Outcome outcome = TabDrag::run(drag);
    drag->deleteLater();
    // Reported as dropped outside only if no target took the drag and it ended over none of the
    // application's windows. The token must still be this drag's.
    if (self && self->m_draggingToken == token) {
        if (outcome.action == Qt::IgnoreAction && !TabDrag::isOverAMorwickWindow(outcome.endPoint)
            && self->onDropOutside)
            self->onDropOutside(*token, outcome.endPoint);
    }
    // Done even when the bar is gone, since the active drags are kept outside it.
    TabDrag::active().remove(*token);
    // Tested again because the onDropOutside callback may have destroyed the bar.
    if (self) {
        self->m_draggingToken.reset();
        self->setDropIndex(std::nullopt);
    }
}

// Entering and moving over the bar do the same.
void TabBarView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

// Only drags carrying a tab token are accepted; each move updates the insertion mark.
void TabBarView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!TabDrag::token(event->mimeData())) {
        event->ignore();
        return;
    }
    setDropIndex(insertionIndex(event->position()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TabBarView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropIndex(std::nullopt);
    TabStripView::dragLeaveEvent(event);
}

void TabBarView::dropEvent(QDropEvent* event)
{
    const std::optional<QString> token = TabDrag::token(event->mimeData());
    if (!token) {
        event->ignore();
        return;
    }
    // Prefers the index the mark last showed, so the tab lands where the user saw it; the position
    // is used only when there is no mark.
    const int index = dropIndex().value_or(insertionIndex(event->position()));
    setDropIndex(std::nullopt);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Called last, with the mark already cleared, because the callback may close the pane that
    // holds this bar.
    if (onDropTab)
        onDropTab(*token, index);
}

// The mark is 2 wide and centred on x: at 100 it covers 99 to 101.
void TabBarView::drawDropMark(QPainter& painter)
{
    if (!dropIndex())
        return;
    const double x = dropMarkX(1);
    painter.fillRect(QRectF(x - 1, Chrome::pad(7), 2, height() - Chrome::pad(12)), accentColor());
}

// Returns null when the interaction finds no tab to open a menu for. Entries that do not apply are
// shown disabled rather than left out.
QMenu* TabBarView::menuFor(const QPointF& point)
{
    const std::optional<int> index = interaction().openMenu(point);
    if (!index)
        return nullptr;
    // The URLs and paths are captured now, so the entries act on the file the menu was opened for
    // even if the tabs change while it is up.
    m_menuRevealURL = revealableURL ? revealableURL(*index) : std::nullopt;
    m_menuPinURL = pinnableURL ? pinnableURL(*index) : std::nullopt;
    const std::optional<Paths> paths = copyablePaths ? copyablePaths(*index) : std::nullopt;
    m_menuAbsolutePath = paths ? std::optional<QString>(paths->first) : std::nullopt;
    m_menuRelativePath = paths ? paths->second : std::nullopt;

    auto* menu = new QMenu(this);
    const auto add = [this, menu](const QString& title, void (TabBarView::*action)(), bool enabled) {
        QAction* item = menu->addAction(title, this, action);
        item->setEnabled(enabled);
    };
    add(QStringLiteral("Close Tab"), &TabBarView::contextCloseTab, true);
    add(QStringLiteral("Reveal in Sidebar"), &TabBarView::contextRevealInSidebar, m_menuRevealURL.has_value());
    add(m_items[*index].isPinned ? QStringLiteral("Unpin File") : QStringLiteral("Pin File"),
        &TabBarView::contextTogglePin, m_menuPinURL.has_value());
    menu->addSeparator();
    add(QStringLiteral("Copy Path"), &TabBarView::contextCopyPath, m_menuAbsolutePath.has_value());
    add(QStringLiteral("Copy Relative Path"), &TabBarView::contextCopyRelativePath, m_menuRelativePath.has_value());
    return menu;
}

// Closing goes by index, not by a captured value, so the index is checked again in case the list
// shrank while the menu was open.
void TabBarView::contextCloseTab()
{
    const std::optional<int> index = interaction().menuIndex();
    if (index && *index < m_items.size() && onClose)
        onClose(*index);
}

void TabBarView::contextRevealInSidebar()
{
    if (m_menuRevealURL && onRevealInSidebar)
        onRevealInSidebar(*m_menuRevealURL);
}

void TabBarView::contextTogglePin()
{
    if (m_menuPinURL && onTogglePin)
        onTogglePin(*m_menuPinURL);
}

void TabBarView::contextCopyPath()
{
    if (m_menuAbsolutePath && onCopyPath)
        onCopyPath(*m_menuAbsolutePath);
}

// Uses the same callback as Copy Path; the receiver gets just the text to copy.
void TabBarView::contextCopyRelativePath()
{
    if (m_menuRelativePath && onCopyPath)
        onCopyPath(*m_menuRelativePath);
}

bool TabBarView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& [rect, text] : std::as_const(m_toolTips)) {
            if (rect.contains(help->pos())) {
                // Given the tab's rectangle, Qt hides the tip once the pointer leaves that tab.
                QToolTip::showText(help->globalPos(), text, this, rect.toRect());
                return true;
            }
        }
        // Between tabs an old tip is taken down; returning true keeps the base class from handling
        // the event.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return TabStripView::event(event);
}

} // namespace morwick
