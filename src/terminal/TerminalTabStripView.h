#pragma once

#include "widgets/DragGhostWindow.h"
#include "widgets/TabStripView.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QUuid>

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
class TerminalTabStripView : public TabStripView {
    Q_OBJECT
public:
    explicit TerminalTabStripView(QWidget* parent = nullptr);
    ~TerminalTabStripView() override;

    const QStringList& titles() const { return m_titles; }
    const QList<QUuid>& tabIDs() const { return m_tabIDs; }
    int selectedIndex() const { return m_selectedIndex; }
    // Sets the tabs and the selection; the frames are measured again.
    void setTabs(const QStringList& titles, const QList<QUuid>& ids, int selectedIndex);

    std::function<void(int)> onSelect;
    std::function<void(int)> onCloseTab;
    std::function<void(const QUuid&)> onRenameTab;
    std::function<void()> onNewSession;
    std::function<void()> onHideDrawer;
    std::function<void(int from, int to)> onReorder;

    ChromeButton* newButton() const { return m_newButton; }
    ChromeButton* hideButton() const { return m_hideButton; }

    // Whether tab `index` draws its close box: the selected and the hovered
    // tab do.
    bool showsCloseBox(int index) override;

    std::optional<int> draggingIndex() const { return interaction().heldIndex(); }
    bool dragArmed() const { return interaction().isDragging(); }
    const DragGhostWindow& dragGhost() const { return m_dragGhost; }
    // The snapshot drawn inside the strip during a drag (where no window can
    // be placed); null otherwise.
    const QPixmap& stripGhost() const { return m_stripGhost; }

    // Rename Tab… and Close Tab, for the tab under `point`.
    QMenu* menuFor(const QPointF& point) override;
    void contextRenameTab();
    void contextCloseTab();

    void applyChromeMetrics();
    static QFont shortcutFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabPressed(const TabStripInteraction::Outcome& outcome, const QPointF& point) override;
    int tabCount() const override { return int(m_titles.size()); }
    QStringList tabTitles() const override { return m_titles; }

private:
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
    std::optional<QUuid> m_menuTabID;
    QPointF m_dragPoint;
    DragGhostWindow m_dragGhost;
    QPixmap m_stripGhost;
};

} // namespace morwick
