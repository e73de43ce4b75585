#pragma once

#include "sidebar/SidebarFooterView.h"
#include "sidebar/SidebarHeaderButton.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <optional>

namespace morwick {

// The sidebar's footer strip and the button in it that names the folder and
// opens the vault menu. Its tooltip says where the folder comes from (a
// vault or a plain folder, with the folder's display form) and how to
// switch vaults; before that is known it only offers to switch. It owns the
// tooltip's text, kept for a footer built later; the sidebar wires the click.
class SidebarVaultButton {
    Q_DECLARE_TR_FUNCTIONS(SidebarVaultButton)

public:
    // Makes the footer with the button in `parent`; once.
    SidebarFooterView* build(QWidget* parent);
    SidebarFooterView* footer() const { return m_footer; }
    SidebarHeaderButton* headerButton() const { return m_headerButton; }

    // Shows the folder's name.
    void showFolderName(const QString& name);
    // The tooltip: vault or plain folder, and the folder in display form.
    void showProvenance(bool isVault, const QString& shownPath);
    // Shows or hides the footer with the button.
    void setShown(bool shown);
    // Re-applies every interface-scale metric.
    void applyChromeMetrics();

private:
    QString m_provenance;
    QPointer<SidebarFooterView> m_footer;
    QPointer<SidebarHeaderButton> m_headerButton;
};

} // namespace morwick
