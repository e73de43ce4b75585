/*
 * Lays out four mode buttons behind a leading spacer and keeps their sizes, active state and
 * visibility current. build() must run first, since the other methods, setInset() aside, use its
 * widgets unchecked. It leaves the button sizes and the row's height and margins unset, so
 * applyChromeMetrics() has to follow it.
 */
#include "sidebar/SidebarModeStrip.h"

#include "core/ChromeMetrics.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QSpacerItem>

namespace morwick {

QWidget* SidebarModeStrip::build(QWidget* parent, double inset)
{
    m_row = new QWidget(parent);
    // Made in the order they show, which is the order Tab walks them.
    m_filesButton = new SidebarModeButton(QStringLiteral("list.bullet.indent"), tr("Files"), m_row);
    m_terminalsButton = new SidebarModeButton(QStringLiteral("terminal"), tr("Terminal View"), m_row);
    m_searchButton = new SidebarModeButton(
        QStringLiteral("magnifyingglass"),
        tr("Find in Folder (%1)").arg(QKeySequence(QStringLiteral("Ctrl+Shift+F")).toString(QKeySequence::NativeText)),
        m_row);
    m_pinnedButton = new SidebarModeButton(QStringLiteral("pin"), tr("Pinned Files"), m_row);
    auto* modes = new QHBoxLayout(m_row);
    modes->setSpacing(0);
    // The Preferred policy lets this room shrink below the inset when the row is narrow; int()
    // drops the fraction, so 70.8 gives 70.
    m_insetSpacer = new QSpacerItem(int(inset), 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
    modes->addItem(m_insetSpacer);
    modes->addStretch(1);
    m_buttons = new QWidget(m_row);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (SidebarModeButton* button : {m_filesButton.data(), m_terminalsButton.data(), m_searchButton.data(), m_pinnedButton.data()})
        buttons->addWidget(button);
    modes->addWidget(m_buttons);
    return m_row;
}

void SidebarModeStrip::setInset(double inset)
{
    // The row's layout owns the spacer, so the plain m_insetSpacer dangles once the row is
    // destroyed; m_row then reads null.
    if (!m_row)
        return;
    m_insetSpacer->changeSize(int(inset), 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The layout caches its geometry and would not pick up the spacer's new size by itself.
    m_row->layout()->invalidate();
}

// A null `active` matches no button, which leaves all four inactive.
void SidebarModeStrip::showActive(const SidebarModeButton* active)
{
    for (SidebarModeButton* button : {m_filesButton.data(), m_searchButton.data(), m_pinnedButton.data(), m_terminalsButton.data()})
        button->setActive(button == active);
}

void SidebarModeStrip::setButtonsVisible(bool visible)
{
    m_buttons->setVisible(visible);
}

void SidebarModeStrip::applyChromeMetrics()
{
    for (SidebarModeButton* button : {m_filesButton.data(), m_searchButton.data(), m_pinnedButton.data(), m_terminalsButton.data()}) {
        button->applyChromeMetrics();
        button->setFixedSize(int(Chrome::pad(22)), int(Chrome::pad(22)));
    }
    m_buttons->layout()->setSpacing(int(Chrome::pad(2)));
    m_row->setFixedHeight(int(Chrome::pad(36)));
    m_row->layout()->setContentsMargins(0, 0, int(Chrome::pad(8)), 0);
}

} // namespace morwick
