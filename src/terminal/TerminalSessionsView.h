#pragma once

#include "terminal/TerminalSessionSummary.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QSpacerItem;
class QStringListModel;

namespace morwick {

class ReorderableSidebarTableView;
class SidebarSymbolView;

// The sidebar's list of a window's terminal tabs: one row per drawer tab
// (terminal symbol, title, the shortcut that selects it), the drawer's
// selected tab carrying the active-item mark, rows dragged into a new order,
// a context menu that makes, renames and closes terminals, and a short
// explanation while there are none. It knows nothing of sessions or the
// drawer: it is given summaries and reports the user's choices through its
// callbacks. Main thread only.
class TerminalSessionsView : public QWidget {
    Q_OBJECT
public:
    explicit TerminalSessionsView(QWidget* parent = nullptr);
    ~TerminalSessionsView() override;

    std::function<void(const QUuid&)> onSelect;
    std::function<void(const QUuid&)> onClose;
    std::function<void(const QUuid&)> onRename;
    std::function<void()> onNew;
    std::function<void(int from, int to)> onReorder;

    // Replaces the rows (in drawer tab order) and the selected tab's id.
    void reload(const QList<TerminalSessionSummary>& sessions, const std::optional<QUuid>& selectedID);
    const QList<TerminalSessionSummary>& sessions() const { return m_sessions; }
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    // Re-applies every interface-scale metric.
    void applyChromeMetrics();

    ReorderableSidebarTableView* table() const { return m_table; }
    QWidget* emptyStack() const { return m_emptyStack; }
    SidebarSymbolView* emptyIcon() const { return m_emptyIcon; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    QLabel* emptyHint() const { return m_emptyHint; }
    QMenu* contextMenu() const { return m_contextMenu; }
    // The shortcut a row shows; none from the tenth row on or when unbound.
    static std::optional<QString> shortcutForRow(int row);
    // The title a row shows at the list's current width (cut at its end).
    QString shownTitle(int row) const;

    // The table's action and double action: the clicked row, else the
    // selected one, is selected in the drawer.
    void rowClicked();
    // The context menu's actions, for the row it was opened on (else the
    // selected row).
    void contextNew();
    void contextRename();
    void contextClose();
    // Opens the context menu for the row at `point` of the table's viewport
    // (empty space: no row).
    void openContextMenu(const QPoint& point);
    // Enables the menu's items: New always, the others with a row.
    void menuNeedsUpdate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class CellPainter;

    std::optional<TerminalSessionSummary> clickedSession() const;
    bool isActiveSessionRow(int row) const;
    void refreshActiveMarks();
    void reloadTable();
    void fitEmptyStack();

    QList<TerminalSessionSummary> m_sessions;
    std::optional<QUuid> m_selectedID;
    // Children of the view.
    ReorderableSidebarTableView* m_table = nullptr;
    QStringListModel* m_model = nullptr;
    CellPainter* m_cells = nullptr;
    QWidget* m_emptyStack = nullptr;
    SidebarSymbolView* m_emptyIcon = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QLabel* m_emptyHint = nullptr;
    QSpacerItem* m_iconGap = nullptr;  // owned by the stack's layout
    QSpacerItem* m_labelGap = nullptr;
    QMenu* m_contextMenu = nullptr;
    // The row the context menu was opened on; -1 for empty space.
    int m_contextRow = -1;
};

} // namespace morwick
