#pragma once

#include "sidebar/FileCellDelegate.h"
#include "sidebar/FileNode.h"
#include "sidebar/PinnedFile.h"
#include "widgets/ReorderableSidebarTableView.h"
#include "widgets/SidebarSymbolView.h"

#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace morwick {

// The sidebar's pinned-files mode: the pins inside the sidebar's folder (or,
// without one, the pins inside no vault) in their stored order. A click
// opens a file, a drag puts the pins in a new order, and the context menu
// opens, unpins or reveals a file. Pins whose file is gone are not listed
// (they stay stored and come back with the file). Without rows it shows an
// empty state. The list reads and changes pins only through PinStore and
// follows every change of the pins, from any window. Main thread only.
class PinnedFilesView : public QWidget {
    Q_OBJECT
public:
    explicit PinnedFilesView(QWidget* parent = nullptr);
    ~PinnedFilesView() override;

    // Opens a pinned file; called on a click (twice for a double click) and
    // by "Open".
    std::function<void(const QString& path)> onOpen;

    // The folder whose pins are listed; a different value reloads.
    const std::optional<QString>& scope() const { return m_scope; }
    void setScope(const std::optional<QString>& folder);

    // Re-reads the pins and refreshes everything shown.
    void reload();
    // Re-applies fonts, icon, spacing and row height, then reloads the rows.
    void applyChromeMetrics();
    // Marks the row of that file, when listed; none clears the mark.
    void highlightActiveFile(const std::optional<QString>& path);

    // The rows, in PinStore order.
    const QList<PinnedFile>& pins() const { return m_pins; }
    // The pin a click or a menu item acts on: the clicked row, else the
    // selected one; none outside the rows.
    std::optional<PinnedFile> clickedPin() const;
    // Enables the menu's items exactly when a pin is targeted.
    void menuNeedsUpdate();

    // The empty state's hint in full (a narrow list shows it shortened).
    static QString hintText();

    // ---- Parts, for the sidebar and tests
    ReorderableSidebarTableView* table() const { return m_table; }
    QStandardItemModel* model() { return &m_model; }
    QWidget* emptyStack() const { return m_emptyStack; }
    SidebarSymbolView* emptyIcon() const { return m_emptyIcon; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    QLabel* emptyHint() const { return m_emptyHint; }
    QMenu* contextMenu() const { return m_contextMenu; }
    // The row the open context menu was asked for (-1: none).
    int menuRow() const { return m_menuRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildContextMenu();
    void showContextMenu(const QPoint& position);
    void rowClicked();
    void contextOpen();
    void contextUnpin();
    void contextRevealInFileManager();
    void refreshActiveMark();
    void fitHint();

    std::optional<QString> m_scope;
    std::optional<QString> m_activeFilePath;
    QList<PinnedFile> m_pins;
    // The nodes the rows show, kept alive while the model points at them.
    std::vector<FileNode::Ptr> m_nodes;
    QStandardItemModel m_model;
    int m_menuRow = -1;

    QPointer<ReorderableSidebarTableView> m_table;
    QPointer<FileCellDelegate> m_cells;
    QPointer<QWidget> m_emptyStack;
    QPointer<SidebarSymbolView> m_emptyIcon;
    QPointer<QLabel> m_emptyLabel;
    QPointer<QLabel> m_emptyHint;
    QPointer<QMenu> m_contextMenu;
};

} // namespace morwick
