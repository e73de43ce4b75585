#pragma once

#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "platform/OneShotTimer.h"
#include "platform/QtOneShotTimer.h"
#include "platform/commands/Responder.h"
#include "window/OpenPolicy.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QWidget;
class QVariantAnimation;

namespace morwick {

class Document;
class EditorScrollView;
class EditorTextView;
class FindBarView;
class FocusCatchingView;
class AssetPreviewView;
class MenuItem;
class PanePreview;
class TabBarView;

// One pane of a window's split tree: a tab bar across the top, a find bar
// that slides open under it, and a content area that shows the active tab's
// editor. A tab pairs a document with an editor view made for that tab
// alone; the document's storage and undo history are shared by every tab,
// in any pane or window, that shows it.
//
// Invariants: activeIndex is -1 exactly when there are no tabs, else it
// names a tab; a pane holds at most one tab per document; every tab's view
// reports its focus and selection here; a tab that leaves the pane takes its
// view off the document's storage; the content area holds the find bar and
// at most the active tab's scroll view.
//
// The pane is the responder of its own commands (find and the preview): its
// view stands for it in the focus walk. It knows nothing of the window that
// holds it beyond its Host.
class PaneViewController : public QObject, public Responder {
    Q_OBJECT
public:
    // What the pane asks of the window that holds it, set once by that
    // window. A pane without a host (a lone pane, or one whose window is
    // going) keeps to itself: it takes no focus and reports nothing.
    struct Host {
        // Whether this pane is the window's focused pane; making it so.
        std::function<bool()> isFocused;
        std::function<void()> focus;
        // While focused: the active tab or its document's name or state
        // changed (the window's title follows); the active editor's carets
        // moved; the active document was edited.
        std::function<void()> onTitleChange;
        std::function<void()> onSelectionChange;
        std::function<void()> onActiveDocumentEdited;
        // A key chord of an editor is armed (its hint) or ended (none).
        std::function<void(const std::optional<QString>& hint)> onChordHint;
        // An editor of the pane says why its text is shown without colours.
        std::function<void(const QString& problem)> onColouringProblem;
        // The tab bar's requests: split the pane, close a tab (it may close
        // the pane: called last).
        std::function<void(bool vertical)> split;
        std::function<void(int index)> requestCloseTab;
        // A tab is about to close while still in the pane.
        std::function<void(const std::shared_ptr<Document>& document)> onTabWillClose;
        // The window's folder, which paths are copied relative to.
        std::function<std::optional<QString>()> rootFolder;
        std::function<void(const QString& path)> revealInSidebar;
        // A dragged tab dropped on this pane at an index, or outside every
        // window at a screen point.
        std::function<void(const QString& token, int index)> dropTab;
        std::function<void(const QString& token, const QPoint& point)> dropTabOutside;
        // Files dropped on one of the pane's editors open, in this pane.
        std::function<void(const QStringList& paths)> openDroppedFiles;
        // How one of the pane's commands is offered now.
        std::function<bool(MenuItem* item)> validate;
        // The timers of the pane's waits (its preview's refresh).
        OneShotTimers timers = QtOneShotTimer::make;
    };

    struct Tab {
        std::shared_ptr<Document> document;
        QPointer<EditorTextView> textView;
        QPointer<EditorScrollView> scrollView; // owned by the pane; owns the text view
        bool isPreviewing = false;
    };

    explicit PaneViewController(QObject* parent = nullptr);
    ~PaneViewController() override;

    // The pane's view, built on first use (loadView()). The pane keeps it
    // until a parent widget takes it.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    void setHost(Host host) { m_host = std::move(host); }

    // The pane's commands: the find commands and the preview toggle.
    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;

    TabBarView* tabBar() const { return m_tabBar; }
    // The find bar, made the first time it is asked for.
    FindBarView* findBar();
    FocusCatchingView* contentContainer() const { return m_contentContainer; }
    bool isFindBarVisible() const { return m_isFindBarVisible; }
    double findBarHeight() const;

    const QList<Tab>& tabs() const { return m_tabs; }
    int activeIndex() const { return m_activeIndex; }
    std::optional<Tab> activeTab() const;
    Document* activeDocument() const;
    // The index of the tab showing `document`, or -1.
    int indexOf(const Document* document) const;

    // Opens `document` in a tab of its own (or selects the tab that shows it
    // already, when activating). `mirror` gives the new view its selection
    // at once and its scroll position one event-loop turn later.
    void open(std::shared_ptr<Document> document, EditorTextView* mirror, bool activate, OpenPolicy policy);
    // Appends a tab for each document, in order, without activating any (the
    // first one becomes active in an empty pane), and lays the tab bar out
    // once for the whole batch: restoring thousands of tabs costs as much
    // per tab as restoring a few. Documents the pane shows already are
    // skipped. Returns how many tabs were added.
    int appendTabs(const QList<std::shared_ptr<Document>>& documents);
    void selectTab(int index);
    // A dropped document goes in at `index` (or moves there when shown).
    void insertTab(std::shared_ptr<Document> document, int index);
    // `to` counts positions before the move: moving tab 0 of [A, B, C] to 3
    // gives [B, C, A].
    void moveTab(int from, int to);
    void removeTab(int index, bool recordingClosure);
    void disposeAllTabs(bool recordingClosures);
    void refreshTabBar();
    void focusEditor();
    // The active editor's selected text; none when empty or without a tab.
    std::optional<QString> selectionForFind() const;

    // The find bar opens on the active tab, seeded with a one-line
    // selection; closing it makes its current match the selection.
    void showFindBar();
    void closeFindBar();
    // Step through the matches of the bar's search text (open or not);
    // nothing without a search text.
    void findNext();
    void findPrevious();
    void useSelectionForFind();

    void applyChromeMetrics();

    // Where a tab's editor stands: its carets and its scroll position.
    struct ViewState {
        QList<Range> selection;
        QPointF scrollOrigin;
    };
    std::optional<ViewState> viewState(const Document* document) const;
    // Gives the tab showing `document` these carets at once and this scroll
    // position once its view has been laid out.
    void restoreViewState(const Document* document, const ViewState& state);

    // The view of image, media and PDF tabs: made the first time one is
    // shown, then kept for the pane's life.
    AssetPreviewView* loadedAssetPreview() const;
    // The file the active tab shows as a picture or player: an asset
    // tab's file, or a previewed SVG drawing; none otherwise.
    std::optional<QString> drawnAssetURL() const;
    static bool rendersAsImage(const std::optional<QString>& path);

    // ---- Rendered preview of a Markdown tab
    // Whether the active tab can switch to a preview (a Markdown file).
    bool canPreviewActiveTab() const;
    bool isPreviewingActiveTab() const;
    // Switches the active tab between its editor and its preview, keeping
    // the line at the top.
    void toggleMarkdownPreview();
    // The pane's preview, made on first use.
    PanePreview* preview();

private:
    void loadView();
    void wireTabMenuAndDrag();
    void showActiveTab();
    void aimFindBar();
    void retire(const QList<QWidget*>& leaving);
    // What takes the keyboard when the pane does: the active tab's editor,
    // preview or asset view, or the empty content area.
    QWidget* focusTarget() const;
    void adopt(EditorTextView* view);
    void detach(const Tab& tab);
    void dispose(const Tab& tab);
    bool isFocused() const;
    void takeFocus();
    void handOverFocus();
    void refreshTitle();
    void setFindBarHeight(double height, bool animated);
    std::pair<EditorTextView*, EditorScrollView*> makeViews(Document& document);

    Host m_host;
    QPointer<QWidget> m_view;
    TabBarView* m_tabBar = nullptr;
    FindBarView* m_findBar = nullptr;
    FocusCatchingView* m_contentContainer = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QPointer<QVariantAnimation> m_findBarAnimation;
    bool m_isFindBarVisible = false;
    QList<Tab> m_tabs;
    int m_activeIndex = -1;
    QPointer<AssetPreviewView> m_loadedAssetPreview;
    PanePreview* m_preview = nullptr;
};

} // namespace morwick
