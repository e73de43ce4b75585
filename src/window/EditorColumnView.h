#pragma once

#include "window/TerminalPresentation.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace morwick {

class DrawerRevealAnimation;
class OverlayHostView;
class TerminalResizeHandleView;

// The editor side of a window's sidebar split. From the bottom up it stacks
// the status bar, the terminal drawer with its resize handle on the drawer's
// top edge, and the pane tree, and lays the overlay host over all of them.
// It decides the drawer's height in each presentation, slides the drawer in
// and out, snaps and stores the height the user drags, and reports a double
// click on the drawer's top seam. It holds no document state.
//
// A show or hide raises a generation counter; a hide slide that ends after
// a newer request leaves the drawer alone, and every request's completion
// runs exactly once.
class EditorColumnView : public QWidget {
    Q_OBJECT
public:
    EditorColumnView(QWidget* paneTree, QWidget* terminalDrawer, QWidget* statusBar, QWidget* parent = nullptr);
    ~EditorColumnView() override;

    QWidget* paneTree() const { return m_paneTree; }
    QWidget* terminalDrawer() const { return m_terminalDrawer; }
    QWidget* statusBar() const { return m_statusBar; }
    TerminalResizeHandleView* terminalResizeHandle() const { return m_terminalResizeHandle; }
    OverlayHostView* overlayHost() const { return m_overlayHost; }

    TerminalPresentation terminalPresentation() const { return m_terminalPresentation; }
    bool terminalTargetVisible() const { return m_terminalTargetVisible; }
    double terminalHeight() const { return m_terminalHeight; }
    double drawerReveal() const { return m_drawerReveal; }
    int drawerToggleGeneration() const { return m_drawerToggleGeneration; }

    // Sets the drawer height by the height rule; `persist` also stores it as
    // the drawer-height setting.
    void setTerminalHeight(double height, bool persist);
    void setTerminalPresentation(TerminalPresentation presentation);
    // Docks or hides the drawer, sliding when animations are on and the
    // column is shown in a window. The completion runs exactly once.
    void setTerminalVisible(bool visible, bool animated, std::function<void()> completion = {});

    // The drawer height limit L for the column's current height.
    double drawerLimit() const;
    // A drag of the resize handle proposing `proposed` from `start`.
    void handleProposedHeight(double proposed, double start);

    std::function<void()> onSeamDoubleClick;

    // Lays the children out again (also after an interface-scale change).
    void arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void animateReveal(double target, double duration, bool easeIn, std::function<void()> completion);

    QWidget* m_paneTree = nullptr;
    QWidget* m_terminalDrawer = nullptr;
    QWidget* m_statusBar = nullptr;
    TerminalResizeHandleView* m_terminalResizeHandle = nullptr;
    OverlayHostView* m_overlayHost = nullptr;
    TerminalPresentation m_terminalPresentation = TerminalPresentation::hidden;
    double m_terminalHeight = 0;
    double m_drawerReveal = 1.0;
    QPointer<DrawerRevealAnimation> m_revealAnimation;
    int m_drawerToggleGeneration = 0;
    bool m_terminalTargetVisible = false;
};

} // namespace morwick
