#pragma once

#include "widgets/TabStripInteraction.h"
#include "widgets/TabStripLayout.h"

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <vector>

class QMenu;

namespace morwick {

class ChromeButton;

// What a strip of tabs (a pane's tab bar, the terminal drawer's strip) does
// alike: it measures its tabs into frames once per width and set of titles,
// keeps the pointer's hover, press and drag state in a TabStripInteraction,
// places its buttons at its right end, opens a tab's context menu, snapshots
// a tab for a drag and marks where a dragged tab would drop. A strip says
// what its tabs are (their titles, which shows its close box) and what its
// menu holds; it draws its tabs itself.
class TabStripView : public QWidget {
    Q_OBJECT
public:
    ~TabStripView() override;

    // Room kept free at the left end for the window's buttons.
    double windowButtonInset() const { return m_windowButtonInset; }
    void setWindowButtonInset(double inset);

    // The drawn and hit-tested rectangle of tab `index` (measuring the tabs
    // again when stale); empty outside the tabs.
    QRectF tabRect(int index);
    // The box at the trailing end of tab `index` that holds its close box,
    // whether or not the tab shows it.
    QRectF closeBox(int index);
    void rebuildTabLayoutIfNeeded();
    const std::vector<TabStripLayout::Frame>& tabFrames() const { return m_tabFrames; }

    std::optional<int> hoveredIndex() const { return m_interaction.hoveredIndex(); }
    bool hoveredClose() const { return m_interaction.hoveredClose(); }
    // Hover as the pointer at `point` (strip coordinates) makes it.
    void updateHover(const QPointF& point);
    void clearHover();

    // Where a dragged tab would drop now, as an insertion index; none
    // outside a drag.
    std::optional<int> dropIndex() const { return m_dropIndex; }
    // Where a tab dropped at this point goes: before the first tab whose
    // middle lies right of it, else at the end.
    int insertionIndex(const QPointF& point);

    // The context menu of the tab at a point (strip coordinates), owned by
    // the caller; null over no tab.
    virtual QMenu* menuFor(const QPointF& point) = 0;

    // The tab as drawn, transparent outside its outline; null for an empty
    // rectangle.
    QPixmap snapshot(const QRectF& rect);

    // The tab title font at the current interface scale.
    static QFont titleFont(bool medium);

    // A press moving farther than this from where it started drags the tab.
    static constexpr double dragThreshold = TabStripInteraction::dragThreshold;

protected:
    // `buttonCount` buttons stand at the strip's right end.
    TabStripView(TabStripInteraction::SecondClick secondClick, int buttonCount, QWidget* parent);

    virtual int tabCount() const = 0;
    // The titles of the tabs, in order, to measure them.
    virtual QStringList tabTitles() const = 0;
    // Whether tab `index` draws its close box now.
    virtual bool showsCloseBox(int index) = 0;
    // After the room for the window's buttons changed.
    virtual void windowButtonInsetChanged() {}
    // What a press on the strip came to (see mousePressEvent()); nothing by
    // default.
    virtual void tabPressed(const TabStripInteraction::Outcome& outcome, const QPointF& point);

    // The tabs are measured again at the next look (their titles changed).
    void invalidateTabLayout() { m_tabLayoutWidth = -1; }
    TabStripInteraction& interaction() { return m_interaction; }
    const TabStripInteraction& interaction() const { return m_interaction; }
    static TabStripInteraction::Button interactionButton(Qt::MouseButton button);
    // Places the buttons right to left from the strip's right end, square
    // and vertically centred.
    void layoutButtons(std::initializer_list<ChromeButton*> rightToLeft);
    void setDropIndex(std::optional<int> index);
    // The x of the drop mark: the left edge of the tab at the drop index,
    // past the last tab at the end; `outset` moves it off the tab's edge.
    double dropMarkX(double outset);

    // A left press, or a middle press on a tab, goes through the interaction
    // (a double click as a second click) and on to tabPressed(); other
    // presses are not the strip's.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The pointer moving over the strip moves the hover.
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void press(QMouseEvent* event, int clickCount);

    TabStripInteraction m_interaction;
    int m_buttonCount;
    double m_windowButtonInset = 0;
    std::vector<TabStripLayout::Frame> m_tabFrames;
    double m_tabLayoutWidth = -1;
    std::optional<int> m_dropIndex;
};

} // namespace morwick
