#pragma once

#include "widgets/DragGhostWindow.h"
#include "widgets/TabStripInteraction.h"
#include "widgets/TabStripLayout.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QPainter;

namespace morwick {

class ChromeButton;

// The terminal drawer's own row of tabs, shown while the drawer is docked:
// one tab per title, a close box on the selected and on the hovered tab,
// the tab-number shortcut on the others where there is room, separators
// between unselected neighbours, a bottom hairline that opens under the
// selected tab, and the new-terminal and hide buttons at its right end. It
// keeps no model: the drawer pushes titles, ids and the selection, and
// hears the user through the on… callbacks (each may be empty).
//
// A tab pressed and dragged farther than 4 points floats as a snapshot
// under the pointer (drawn inside the strip where the window system does
// not let the application place a window) while a marker shows where it
// would drop. Tab frames are measured only when the width or the titles
// changed.
class TerminalTabStripView : public QWidget {
    Q_OBJECT
public:
    explicit TerminalTabStripView(QWidget* parent = nullptr);
    ~TerminalTabStripView() override;

    const QStringList& titles() const { return m_titles; }
    const QList<QUuid>& tabIDs() const { return m_tabIDs; }
    int selectedIndex() const { return m_selectedIndex; }
    // Sets the tabs and the selection; the frames are measured again.
    void setTabs(const QStringList& titles, const QList<QUuid>& ids, int selectedIndex);

    double trafficLightInset() const { return m_trafficLightInset; }
    void setTrafficLightInset(double inset);

    std::function<void(int)> onSelect;
    std::function<void(int)> onCloseTab;
    std::function<void(const QUuid&)> onRenameTab;
    std::function<void()> onNewSession;
    std::function<void()> onHideDrawer;
    std::function<void(int from, int to)> onReorder;

    ChromeButton* newButton() const { return m_newButton; }
    ChromeButton* hideButton() const { return m_hideButton; }

    // The rectangle of tab `index` (rebuilding the frames when stale); empty
    // outside the tabs.
    QRectF tabRect(int index);
    // The close box of tab `index`, whether or not the tab shows it.
    QRectF closeBox(int index);
    // Whether tab `index` draws its close box: the selected and the hovered
    // tab do.
    bool showsCloseBox(int index) const;
    void rebuildTabLayoutIfNeeded();
    const std::vector<TabStripLayout::Frame>& tabFrames() const { return m_tabFrames; }

    std::optional<int> hoveredIndex() const { return m_interaction.hoveredIndex(); }
    bool hoveredClose() const { return m_interaction.hoveredClose(); }
    std::optional<int> draggingIndex() const { return m_interaction.heldIndex(); }
    bool dragArmed() const { return m_interaction.isDragging(); }
    std::optional<int> dropIndex() const { return m_dropIndex; }
    const DragGhostWindow& dragGhost() const { return m_dragGhost; }
    // The snapshot drawn inside the strip during a drag (where no window can
    // be placed); null otherwise.
    const QPixmap& stripGhost() const { return m_stripGhost; }

    // The context menu of the tab at a point, owned by the caller; null over
    // no tab.
    QMenu* menuFor(const QPointF& point);
    void contextRenameTab();
    void contextCloseTab();

    // The tab as drawn, transparent outside its outline; null for an empty
    // rectangle.
    QPixmap tabDragSnapshot(const QRectF& rect);

    void applyChromeMetrics();
    static QFont titleFont(bool medium);
    static QFont shortcutFont();

    static constexpr double dragThreshold = TabStripInteraction::dragThreshold;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutButtons();
    void updateHover(const QPointF& point);
    void clearHover();
    void press(const QPointF& point, Qt::MouseButton button, int clickCount);
    void beginDragGhost(int index);
    void updateDragGhost(const QPointF& point);
    void updateDropIndex(const QPointF& point);
    void endDrag();
    void drawTab(QPainter& painter, int index);
    void drawBottomHairline(QPainter& painter);
    void drawDropIndicator(QPainter& painter);

    QStringList m_titles;
    QList<QUuid> m_tabIDs;
    int m_selectedIndex = 0;
    ChromeButton* m_newButton = nullptr;
    ChromeButton* m_hideButton = nullptr;
    std::vector<TabStripLayout::Frame> m_tabFrames;
    double m_tabLayoutWidth = -1;
    TabStripInteraction m_interaction;
    std::optional<QUuid> m_menuTabID;
    double m_trafficLightInset = 0;
    QPointF m_dragPoint;
    DragGhostWindow m_dragGhost;
    QPixmap m_stripGhost;
    std::optional<int> m_dropIndex;
};

} // namespace morwick
