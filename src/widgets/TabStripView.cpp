/*
 * Connects a widget's events to a TabStripInteraction and a cached row of tab frames. The
 * interaction asks for rectangles through callbacks, which lead to tabRect and so rebuild the
 * frames when the width has changed. Mouse events go in as points and clicks; press outcomes come
 * out through tabPressed, and hover changes as repaints. Button placement and the drop mark use
 * the same metrics as the tab layout.
 */
#include "widgets/TabStripView.h"

#include "core/ChromeMetrics.h"
#include "widgets/ChromeButton.h"
#include "widgets/TabDrawing.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

namespace morwick {

// The interaction's constructor only stores these callbacks, so none of them runs before the view
// is built.
TabStripView::TabStripView(TabStripInteraction::SecondClick secondClick, int buttonCount, QWidget* parent)
    : QWidget(parent)
    , m_interaction({[this] { return tabCount(); }, [this](int index) { return tabRect(index); },
                     [this](int index) { return closeBox(index); },
                     [this](int index) { return showsCloseBox(index); }},
                    secondClick)
    , m_buttonCount(buttonCount)
{
    // Without tracking, Qt sends moves only while a button is held, and hover would not follow a
    // free pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

TabStripView::~TabStripView() = default;

void TabStripView::setWindowButtonInset(double inset)
{
    if (inset == m_windowButtonInset)
        return;
    m_windowButtonInset = inset;
    invalidateTabLayout();
    windowButtonInsetChanged();
    update();
}

void TabStripView::rebuildTabLayoutIfNeeded()
{
    const double width = this->width();
    // Only the width is compared. A change of titles or inset alone does not get past this test,
    // so the cached layout must be invalidated for it.
    if (m_tabLayoutWidth == width)
        return;
    m_tabLayoutWidth = width;
    m_tabFrames = TabDrawing::frames(tabTitles(), width, m_windowButtonInset, m_buttonCount);
}

QRectF TabStripView::tabRect(int index)
{
    rebuildTabLayoutIfNeeded();
    // An index without a tab gives an empty rectangle, and closeBox then gives an empty box too.
    if (index < 0 || index >= int(m_tabFrames.size()))
        return {};
    const TabStripLayout::Frame& frame = m_tabFrames[size_t(index)];
    return TabDrawing::tabRect(frame.x, frame.width, height());
}

QRectF TabStripView::closeBox(int index)
{
    return TabDrawing::closeBox(tabRect(index));
}

void TabStripView::updateHover(const QPointF& point)
{
    if (m_interaction.updateHover(point))
        update();
}

void TabStripView::clearHover()
{
    if (m_interaction.clearHover())
        update();
}

int TabStripView::insertionIndex(const QPointF& point)
{
    return m_interaction.insertionIndex(point);
}

QPixmap TabStripView::snapshot(const QRectF& rect)
{
    return TabDrawing::snapshot(*this, rect);
}

QFont TabStripView::titleFont(bool medium)
{
    return TabDrawing::titleFont(medium);
}

TabStripInteraction::Button TabStripView::interactionButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return TabStripInteraction::Button::left;
    case Qt::MiddleButton:
        return TabStripInteraction::Button::middle;
    default:
        return TabStripInteraction::Button::other;
    }
}

void TabStripView::layoutButtons(std::initializer_list<ChromeButton*> rightToLeft)
{
    // x is the right edge of the next button. Where pad(n) equals n, a strip 400 wide puts the
    // first button at 368 and the second at 341, a step of 27 that matches what
    // TabStripLayout::room sets aside for each.
    double x = width() - Chrome::pad(6);
    const double side = Chrome::pad(26);
    for (ChromeButton* button : rightToLeft) {
        x -= side;
        const QRect frame = QRectF(x, (height() - side) / 2, side, side).toRect();
        if (button->geometry() != frame)
            button->setGeometry(frame);
        x -= Chrome::pad(1);
    }
}

void TabStripView::setDropIndex(std::optional<int> index)
{
    if (index == m_dropIndex)
        return;
    m_dropIndex = index;
    update();
}

double TabStripView::dropMarkX(double outset)
{
    const int n = tabCount();
    // The mark goes before the tab at the drop index. With no index, or one past the last tab, it
    // goes after the last tab; an empty strip has it where a first tab would start.
    if (m_dropIndex && *m_dropIndex >= 0 && *m_dropIndex < n)
        return tabRect(*m_dropIndex).left() - outset;
    if (n > 0)
        return tabRect(n - 1).right() + outset;
    return TabStripLayout::leadingEdge(m_windowButtonInset);
}

void TabStripView::tabPressed(const TabStripInteraction::Outcome&, const QPointF&) {}

void TabStripView::press(QMouseEvent* event, int clickCount)
{
    const QPointF point = event->position();
    // A left press is taken anywhere, since the bare strip has its own actions, but a middle press
    // only on a tab. The rest goes to the base class, which by default ignores it so that the
    // parent can have it.
    if (event->button() != Qt::LeftButton && (event->button() != Qt::MiddleButton || !m_interaction.tabAt(point))) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The interaction has already updated its pressed tab and grab offset when tabPressed gets the
    // outcome.
    tabPressed(m_interaction.press(point, interactionButton(event->button()), clickCount), point);
}

void TabStripView::mousePressEvent(QMouseEvent* event)
{
    press(event, 1);
}

void TabStripView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so the first click has already come
    // through mousePressEvent with a count of 1.
    press(event, 2);
}

void TabStripView::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position());
    QWidget::mouseMoveEvent(event);
}

void TabStripView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuFor(event->pos());
    if (!menu) {
        event->ignore();
        return;
    }
    // popup returns while the menu is still open, so the menu deletes itself on closing. menuFor
    // must therefore return a heap-allocated menu that nothing else deletes or shows again.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void TabStripView::leaveEvent(QEvent* event)
{
    // No more moves arrive once the pointer is outside, so the last hover would otherwise stay
    // drawn.
    clearHover();
    QWidget::leaveEvent(event);
}

void TabStripView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
