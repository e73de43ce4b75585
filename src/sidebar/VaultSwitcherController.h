#pragma once

#include "sidebar/VaultSwitcherRows.h"
#include "sidebar/VaultSwitcherTableView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QModelIndex;
class QStandardItemModel;
class QWidget;

namespace morwick {

class VaultSwitcherRowView;

// The vault switcher of one window: a panel that drops over the editor
// column's overlay host and lists the vaults, the window's folder marked,
// then the actions (add the window's folder, a new vault, manage vaults).
// Choosing a vault, New Vault… or Manage Vaults… closes it and hands the
// choice to the window through the Host; adding the folder keeps it open
// with the folder now listed and selected. Escape, the cancel key and a
// click beside the panel close it. Its views are built once and reused;
// its rows are rebuilt at each showing. Main thread only.
class VaultSwitcherController : public QObject {
    Q_OBJECT
public:
    // What the window gives the switcher at each showing.
    struct Host {
        // The editor column's overlay host the switcher shows in.
        QPointer<QWidget> overlayHost;
        // The window's folder, read when the rows are built; none without one.
        std::function<std::optional<QString>()> currentFolder;
        // Opens the folder: in the window that shows it, else in this one.
        std::function<void(const QString& folder)> openVault;
        std::function<void()> newVault;
        std::function<void()> manageVaults;
        // Gives the keyboard back to the focused pane's editor.
        std::function<void()> restoreFocus;
    };

    VaultSwitcherController();
    ~VaultSwitcherController() override;

    // Closes the switcher when it shows, else shows it for `host`.
    void toggle(const Host& host);
    // Closes the switcher when it shows and gives the keyboard back.
    void dismiss();
    bool isShowing() const;

    const std::vector<VaultSwitcherRow>& rows() const { return m_rows; }
    int firstActionIndex() const { return m_firstActionIndex; }
    int listHeight() const { return m_listHeight; }
    int panelWidth() const { return m_panelWidth; }
    QWidget* scrim() const { return m_scrim; }
    QWidget* panel() const { return m_panel; }
    VaultSwitcherTableView* table() const { return m_table; }
    VaultSwitcherRowView* rowView() const { return m_rowView; }

    // The panel's distance from the overlay's top and the header's height.
    static constexpr int panelTop = 60;
    static constexpr int headerHeight = 38;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    void updatePanelWidth();
    void layoutPanel();
    void buildRows();
    void reloadList();
    void activateSelection();
    void rowClicked(const QModelIndex& index);

    Host m_host;
    QPointer<QWidget> m_scrim;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_headerBox;
    QPointer<QLabel> m_titleLabel;
    QPointer<VaultSwitcherTableView> m_table;
    VaultSwitcherRowView* m_rowView = nullptr;
    QStandardItemModel* m_model = nullptr;
    std::vector<VaultSwitcherRow> m_rows;
    std::optional<QString> m_currentFolder;
    int m_firstActionIndex = 0;
    int m_listHeight = 0;
    int m_panelWidth = 420;
};

} // namespace morwick
