#pragma once

#include "sidebar/SidebarModeButton.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

class QSpacerItem;

namespace morwick {

// The strip of mode buttons along the top of the sidebar, flush right in
// the order files, terminals, search, pinned (the order Tab walks them),
// with room at the leading edge for the window's own buttons that gives way
// in a narrow sidebar. It owns no mode: the sidebar marks the active button.
class SidebarModeStrip {
    Q_DECLARE_TR_FUNCTIONS(SidebarModeStrip)

public:
    // Makes the strip in `parent` with `inset` of room; once.
    QWidget* build(QWidget* parent, double inset);
    QWidget* row() const { return m_row; }
    SidebarModeButton* filesButton() const { return m_filesButton; }
    SidebarModeButton* searchButton() const { return m_searchButton; }
    SidebarModeButton* pinnedButton() const { return m_pinnedButton; }
    SidebarModeButton* terminalsButton() const { return m_terminalsButton; }

    // Changes the room left for the window's buttons.
    void setInset(double inset);
    // Marks `active` and no other button.
    void showActive(const SidebarModeButton* active);
    // Shows or hides the buttons, keeping the strip's room.
    void setButtonsVisible(bool visible);
    // Re-applies every interface-scale metric.
    void applyChromeMetrics();

private:
    QPointer<QWidget> m_row;
    QSpacerItem* m_insetSpacer = nullptr;
    QPointer<QWidget> m_buttons;
    QPointer<SidebarModeButton> m_filesButton;
    QPointer<SidebarModeButton> m_searchButton;
    QPointer<SidebarModeButton> m_pinnedButton;
    QPointer<SidebarModeButton> m_terminalsButton;
};

} // namespace morwick
