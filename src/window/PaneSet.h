#pragma once

#include "core/FocusDirection.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class Document;
class PaneViewController;

// The panes of one window and what they show: the panes in the order they
// were made, the focused pane, the pane a file opens in, the documents of
// every tab, and the split tree the panes sit in. The presenters of the
// window share it: they ask it for panes and documents and move the focus
// through it, and follow its signals.
//
// It owns its panes (each is deleted with it, or later when it collapses).
// Assigning the focused pane, even the pane it already is, always refreshes
// every pane's tab-bar focus flag and emits focusChanged.
class PaneSet : public QObject {
    Q_OBJECT
public:
    // `window` is where the panes' frames are measured (the window's own
    // coordinates); none: the panes are placed nowhere yet.
    explicit PaneSet(QWidget* window = nullptr, QObject* parent = nullptr);
    ~PaneSet() override;

    // ---- Panes
    const QList<PaneViewController*>& panes() const { return m_panes; }
    bool contains(const PaneViewController* pane) const;
    // Takes the pane (its view loaded) into the set, last.
    void add(PaneViewController* pane);
    // Deletes every pane now (the window is going).
    void deletePanes();
    PaneViewController* focusedPane() const;
    void setFocusedPane(PaneViewController* pane);
    // The focus hand-over: the pane becomes the focused one and its editor
    // takes the keyboard. Nothing for none.
    void focusPane(PaneViewController* pane);
    // The focused pane takes the focus again (refreshing the title).
    void refocus();
    // The pane a file opens in: the focused one, else the first.
    PaneViewController* targetPane() const;

    // ---- Documents
    // Every document of every tab, each once, in pane and then tab order.
    QList<std::shared_ptr<Document>> documents() const;
    // The shared handle of a document a tab shows, or null.
    std::shared_ptr<Document> sharedDocument(const Document* document) const;
    // The first pane with a tab showing the document, or null.
    PaneViewController* paneShowing(const Document* document) const;
    // Tabs showing this very document.
    int openCount(const Document* document) const;
    // Whether a pane other than `pane` has a tab of the document.
    bool isShownOutside(const PaneViewController* pane, const Document* document) const;
    // Selects the first tab showing the document and focuses its pane.
    void reveal(const Document* document);
    void refreshTabBars();
    // The documents or the paths and names they show changed: emits
    // documentsChanged.
    void noteDocumentsChanged();

    // ---- Split tree
    // Puts `added` (a pane of the set) beside `pane`, right of it when
    // `vertical`, else below, halving its room, and focuses it.
    void split(PaneViewController* pane, PaneViewController* added, bool vertical);
    // Removes a pane (never the last one) from the set and the split tree;
    // when it was focused the nearest pane takes the focus.
    void collapse(PaneViewController* pane);
    // The pane whose centre is nearest the rectangle's (window coordinates).
    PaneViewController* nearestPane(const QRectF& rect) const;
    // Focuses the neighbour of the focused pane in that direction.
    void focusNeighbour(FocusDirection direction);

Q_SIGNALS:
    // The pane has left the set (it is deleted later) and the focus has
    // moved on.
    void paneRemoved(PaneViewController* pane);
    void focusChanged(PaneViewController* pane);
    void documentsChanged();

private:
    // The pane's view in window coordinates, when it is laid out in the window.
    std::optional<QRectF> frameInWindow(PaneViewController* pane) const;

    QPointer<QWidget> m_window;
    QList<PaneViewController*> m_panes; // owned
    QPointer<PaneViewController> m_focusedPane;
};

} // namespace morwick
