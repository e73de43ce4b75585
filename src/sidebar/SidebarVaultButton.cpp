/*
 * Builds the footer with its button and keeps the tooltip text, so a text set before build()
 * appears once the button exists. The folder name is not kept: showFolderName() has no effect
 * until then. Showing, hiding and sizing require a built footer.
 */
#include "sidebar/SidebarVaultButton.h"

#include "core/ChromeMetrics.h"

#include <QHBoxLayout>
#include <QKeySequence>

namespace morwick {

SidebarFooterView* SidebarVaultButton::build(QWidget* parent)
{
    m_footer = new SidebarFooterView(parent);
    m_headerButton = new SidebarHeaderButton(m_footer);
    m_headerButton->setToolTip(m_provenance.isEmpty() ? tr("Switch vault") : m_provenance);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(m_headerButton);
    return m_footer;
}

void SidebarVaultButton::showFolderName(const QString& name)
{
    if (m_headerButton)
        m_headerButton->setFolderName(name);
}

void SidebarVaultButton::showProvenance(bool isVault, const QString& shownPath)
{
    // A vault shown as ~/Notes gives “Vault — ~/Notes”, with the shortcut on a second line in the
    // platform's own notation.
    m_provenance = (isVault ? tr("Vault — ") : tr("Folder, not a vault — ")) + shownPath
        + tr("\nSwitch vault (%1)").arg(QKeySequence(QStringLiteral("Ctrl+Shift+O")).toString(QKeySequence::NativeText));
    if (m_headerButton)
        m_headerButton->setToolTip(m_provenance);
}

void SidebarVaultButton::setShown(bool shown)
{
    m_headerButton->setVisible(shown);
    m_footer->setVisible(shown);
}

void SidebarVaultButton::applyChromeMetrics()
{
    m_footer->setFixedHeight(int(Chrome::pad(26)));
}

} // namespace morwick
