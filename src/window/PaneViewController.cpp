/*
 * Runs one pane: a list of tabs, each pairing a shared Document with its own editor and scroll
 * view, and a content area that shows one tab at a time. Selecting a tab sets the active index,
 * swaps the content widget, then updates the bar, the keyboard focus and the title. Editors,
 * pictures and the rendered preview take turns in one layout, below a find bar made on demand.
 * Editor events return through callbacks with a guarded pointer to the pane, and the window is
 * reached through optional functions in m_host. A closed tab's views are cut off from the text at
 * once and deleted in a later turn.
 */
#include "window/PaneViewController.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Document.h"
#include "core/Theme.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "editor/SyntaxColouringPart.h"
#include "editor/KeyChordsPart.h"
#include "platform/NativePath.h"
#include "platform/commands/ActionName.h"
#include "textmodel/TextStorage.h"
#include "sidebar/PinStore.h"
#include "search/FindBarView.h"
#include "syntax/AssetPreviewView.h"
#include "syntax/PreviewTextView.h"
#include "window/DocumentCloser.h"
#include "window/FocusCatchingView.h"
#include "window/PanePreview.h"
#include "window/PaneView.h"
#include "window/TabBarView.h"

#include <QEasingCurve>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace morwick {

PaneViewController::PaneViewController(QObject* parent)
    : QObject(parent)
{
}

PaneViewController::~PaneViewController()
{
    for (const Tab& tab : std::as_const(m_tabs)) {
        // The callbacks are cleared before the views go. Guarded pointers to this pane still read
        // non-null here, since QObject clears them in its own destructor, so a callback could
        // otherwise enter a pane that is being torn down.
        detach(tab);
        delete tab.scrollView.data();
    }
    m_tabs.clear();
    // A view that sits in a splitter or layout is deleted by its parent widget; collapse takes the
    // parent away so that it is deleted here.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget* PaneViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

void PaneViewController::loadView()
{
    auto* view = new PaneView(*this);
    view->resize(400, 300);
    m_view = view;
    m_tabBar = new TabBarView(view);
    m_contentContainer = new FocusCatchingView(view);

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar->setFixedHeight(int(Chrome::pad(36)));
    layout->addWidget(m_tabBar);
    layout->addWidget(m_contentContainer, 1);

    m_contentLayout = new QVBoxLayout(m_contentContainer);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    // The stretch fills the area while there is no tab; showActiveTab removes it and adds it again
    // as needed.
    m_contentLayout->addStretch(1);

    // The callbacks can lead to the pane's own deletion, so they hold a guarded pointer and test
    // it again after a call that may reach the host.
    QPointer<PaneViewController> self(this);
    m_contentContainer->onMouseDown = [self] {
        if (self)
            self->handOverFocus();
    };
    m_tabBar->onBarClicked = [self] {
        if (self)
            self->handOverFocus();
    };
    m_tabBar->onSelect = [self](int index) {
        if (!self)
            return;
        self->selectTab(index);
        if (self)
            self->handOverFocus();
    };
    const auto split = [self](bool vertical) {
        if (!self || !self->m_host.split)
            return;
        // The host's split receives a direction but no pane, so this pane becomes the focused one
        // first.
        self->handOverFocus();
        if (self && self->m_host.split)
            self->m_host.split(vertical);
    };
    m_tabBar->onSplitRight = [split] { split(true); };
    m_tabBar->onSplitDown = [split] { split(false); };
    m_tabBar->onClose = [self](int index) {
        if (!self)
            return;
        // Copied out of m_host, so that the function being run stays alive even if closing the tab
        // ends with this pane deleted.
        const std::function<void(int)> requestCloseTab = self->m_host.requestCloseTab;
        if (requestCloseTab)
            requestCloseTab(index);
    };
    wireTabMenuAndDrag();
    m_tabBar->onNewTab = [self] {
        if (!self)
            return;
        self->handOverFocus();
        if (self)
            self->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    };

    connect(&AppSettings::shared(), &AppSettings::interfaceScaleChanged, this, [this] { applyChromeMetrics(); });
}

// Made the first time it is asked for: most panes never show one.
FindBarView* PaneViewController::findBar()
{
    // The bar is placed in the content container, which exists only after the view has been
    // loaded.
    view();
    if (m_findBar)
        return m_findBar;
    m_findBar = new FindBarView(m_contentContainer);
    // The bar is hidden by having no height; setFindBarHeight opens it from there.
    m_findBar->setFixedHeight(0);
    m_contentLayout->insertWidget(0, m_findBar);
    QPointer<PaneViewController> self(this);
    m_findBar->onDismiss = [self] {
        if (self)
            self->closeFindBar();
    };
    m_findBar->onHeightChange = [self](bool animate) {
        // A height change reported while the bar is closed must not open it.
        if (self && self->m_isFindBarVisible)
            self->setFindBarHeight(self->findBarHeight(), animate);
    };
    return m_findBar;
}

double PaneViewController::findBarHeight() const
{
    const double row = Chrome::pad(38);
    return m_findBar && m_findBar->isReplaceShown() ? 2 * row : row;
}

// Returns a copy of the tab. A change to a tab's state has to be made in m_tabs, as
// toggleMarkdownPreview does.
std::optional<PaneViewController::Tab> PaneViewController::activeTab() const
{
    if (m_activeIndex < 0 || m_activeIndex >= m_tabs.size())
        return std::nullopt;
    return m_tabs[m_activeIndex];
}

Document* PaneViewController::activeDocument() const
{
    const std::optional<Tab> tab = activeTab();
    return tab ? tab->document.get() : nullptr;
}

// Compares Document objects, not paths, and gives -1 when no tab has this one.
int PaneViewController::indexOf(const Document* document) const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].document.get() == document)
            return i;
    }
    return -1;
}

std::pair<EditorTextView*, EditorScrollView*> PaneViewController::makeViews(Document& document)
{
    EditorTextView* textView = EditorTextView::make(document);
    Q_ASSERT(textView);
    // An image, media or PDF tab shows its caption and takes no edits.
    if (document.assetKind())
        textView->setEditable(false);
    // A background tab is coloured when it is first shown.
    textView->colouring().setOnlyWhenShown(true);
    adopt(textView);
    EditorScrollView* scrollView = EditorTextView::makeScrollView(textView);
    return {textView, scrollView};
}

void PaneViewController::open(std::shared_ptr<Document> document, EditorTextView* mirror, bool activate,
                              OpenPolicy policy)
{
    if (!document)
        return;
    view();
    // A pane holds a document at most once, so opening it again just selects its tab, or does
    // nothing when `activate` is false. The mirror is not used then.
    if (const int existing = indexOf(document.get()); existing >= 0) {
        if (activate)
            selectTab(existing);
        return;
    }
    // Works out the new tab's place. With tabs A, B, C and B active, an activated tab goes to
    // index 2, right after B. Under replaceCleanActive an unmodified B is removed and the new tab
    // gets index 1, while a modified B stays. A tab opened in the background goes last whatever
    // the policy.
    const int n = m_tabs.size();
    int k = n;
    if (policy == OpenPolicy::replaceCleanActive && activate) {
        if (n == 0) {
            k = 0;
        } else if (m_activeIndex < 0 || m_activeIndex >= n || m_tabs[m_activeIndex].document->isDirty()) {
            k = m_activeIndex + 1;
        } else {
            // The index is read before removeTab, which changes m_activeIndex. The removal is not
            // recorded as a closure.
            k = m_activeIndex;
            removeTab(m_activeIndex, false);
        }
    } else if (n != 0 && activate) {
        k = m_activeIndex + 1;
    }
    const auto [textView, scrollView] = makeViews(*document);
    k = std::clamp(k, 0, int(m_tabs.size()));
    m_tabs.insert(k, Tab{document, textView, scrollView, false});

    if (mirror) {
        textView->setSelectedRange(mirror->selectedRange());
        QPointer<EditorScrollView> target(scrollView);
        QPointer<TextView> source(mirror);
        // The scroll position waits for the next event loop turn, when the new editor can have
        // been laid out. Either view may be gone by then: no target means nothing to do, and no
        // source means the top.
        QTimer::singleShot(0, this, [target, source] {
            if (!target)
                return;
            const QPointF origin = source && source->enclosingScrollView() ? source->enclosingScrollView()->visibleOrigin()
                                                                            : QPointF(0, 0);
            target->scrollToPoint(origin);
        });
    }

    // The first tab of an empty pane is selected even when `activate` is false, so a pane with
    // tabs has an active one. A background tab goes last and leaves the active index valid.
    if (!activate && m_tabs.size() > 1) {
        refreshTabBar();
        refreshTitle();
    } else {
        selectTab(k);
    }
}

int PaneViewController::appendTabs(const QList<std::shared_ptr<Document>>& documents)
{
    view();
    // Guards against documents already open and against repeats in the list: with A open, adding
    // A, B, B and a null adds one tab and returns 1.
    QSet<const Document*> shown;
    for (const Tab& tab : std::as_const(m_tabs))
        shown.insert(tab.document.get());
    const bool wasEmpty = m_tabs.isEmpty();
    int added = 0;
    for (const std::shared_ptr<Document>& document : documents) {
        if (!document || shown.contains(document.get()))
            continue;
        shown.insert(document.get());
        const auto [textView, scrollView] = makeViews(*document);
        m_tabs.append(Tab{document, textView, scrollView, false});
        ++added;
    }
    if (added == 0)
        return 0;
    // Appending does not move existing tabs, so the active index stays right; an empty pane has
    // none and selects its first new tab.
    if (wasEmpty) {
        selectTab(0);
    } else {
        refreshTabBar();
        refreshTitle();
    }
    return added;
}

void PaneViewController::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    m_activeIndex = index;
    // The content is swapped before focusEditor, so that the keyboard goes to a widget that is
    // already in place and shown.
    showActiveTab();
    refreshTabBar();
    focusEditor();
    refreshTitle();
}

void PaneViewController::showActiveTab()
{
    if (!m_view)
        return;
    // Everything the content area shows leaves it (a closing tab's editor
    // too), but for the find bar.
    QList<QWidget*> leaving;
    // Goes backwards because removing a widget shifts the indexes of those after it.
    for (int i = m_contentLayout->count() - 1; i >= 0; --i) {
        QWidget* widget = m_contentLayout->itemAt(i)->widget();
        if (widget && widget != m_findBar) {
            m_contentLayout->removeWidget(widget);
            leaving.append(widget);
        }
    }
    // Keep the stretch only while no tab is shown.
    if (QLayoutItem* last = m_contentLayout->itemAt(m_contentLayout->count() - 1); last && last->spacerItem())
        delete m_contentLayout->takeAt(m_contentLayout->count() - 1);
    const std::optional<Tab> tab = activeTab();
    const std::optional<QString> asset = drawnAssetURL();
    // The asset view is kept for reuse, but its content is let go as soon as the active tab no
    // longer draws a picture or player.
    if (!asset && m_loadedAssetPreview)
        m_loadedAssetPreview->unload();
    if (!tab) {
        m_contentLayout->addStretch(1);
        retire(leaving);
        aimFindBar();
        return;
    }
    QWidget* content = tab->scrollView;
    // An asset takes precedence over the Markdown preview, and the tab's editor is what remains
    // when neither applies.
    if (asset) {
        if (!m_loadedAssetPreview)
            m_loadedAssetPreview = new AssetPreviewView(m_contentContainer);
        m_loadedAssetPreview->show(*asset);
        content = m_loadedAssetPreview;
    } else if (tab->isPreviewing && PanePreview::canPreview(*tab->document)) {
        content = preview()->view();
    }
    // Moving a widget to a new parent hides it, hence the show below.
    content->setParent(m_contentContainer);
    m_contentLayout->addWidget(content, 1);
    content->show();
    // The incoming widget may also be among the leaving ones: two previewing tabs share one
    // preview view, and the asset view is reused too. Left in the list, it would be hidden right
    // after being shown.
    leaving.removeAll(content);
    retire(leaving);
    // What remains here is the Markdown preview. The shared view may still hold another tab's
    // text, so it is rendered anew from the top.
    if (content != tab->scrollView && !asset)
        m_preview->render(*tab->document, true);
    aimFindBar();
}

// A shown find bar searches the active tab, whichever way it became active
// (selected, or next in line when the active one left); over a picture or a
// player it closes.
void PaneViewController::aimFindBar()
{
    if (!m_isFindBarVisible)
        return;
    const std::optional<Tab> tab = activeTab();
    if (tab && tab->document->assetKind())
        closeFindBar();
    else
        m_findBar->setTextView(tab ? tab->textView : nullptr);
}

// Hiding the widget that holds the keyboard would pass the keyboard along
// the focus chain, to whatever comes next (a status bar button, say), and
// screen readers would announce that on the way. The keyboard goes straight
// to the pane's new content first.
void PaneViewController::retire(const QList<QWidget*>& leaving)
{
    QWidget* window = m_view->window();
    // A pane whose view is its own window is not placed anywhere yet, so there is no keyboard to
    // hand over.
    QWidget* holder = window && window != m_view ? window->focusWidget() : nullptr;
    const bool holds = holder && std::any_of(leaving.begin(), leaving.end(), [holder](QWidget* widget) {
        return widget == holder || widget->isAncestorOf(holder);
    });
    if (holds)
        focusTarget()->setFocus(Qt::OtherFocusReason);
    for (QWidget* widget : leaving)
        widget->hide();
}

AssetPreviewView* PaneViewController::loadedAssetPreview() const
{
    return m_loadedAssetPreview;
}

// The suffix is compared in lower case, so "Plan.SVG" counts as well; a document without a path
// does not.
bool PaneViewController::rendersAsImage(const std::optional<QString>& path)
{
    return path && QFileInfo(*path).suffix().toLower() == QLatin1String("svg");
}

std::optional<QString> PaneViewController::drawnAssetURL() const
{
    const std::optional<Tab> tab = activeTab();
    if (!tab || !tab->document->filePath())
        return std::nullopt;
    const std::optional<QString>& path = tab->document->filePath();
    // An asset is drawn whether or not its tab is previewing; an SVG is drawn only while
    // previewing and is otherwise edited as text.
    if (tab->document->assetKind() || (tab->isPreviewing && rendersAsImage(path)))
        return path;
    return std::nullopt;
}

// ---- Rendered preview

PanePreview* PaneViewController::preview()
{
    if (!m_preview) {
        m_preview = new PanePreview(this, m_host.timers);
        m_preview->previewedDocument = [this]() -> Document* {
            // Gives null unless the active tab is previewing, so a refresh timer that fires after
            // a switch to an editor draws nothing.
            return isPreviewingActiveTab() ? activeDocument() : nullptr;
        };
        m_preview->onFocus = [this] { takeFocus(); };
        m_preview->onRefreshDrawing = [this] {
            if (m_loadedAssetPreview && drawnAssetURL())
                m_loadedAssetPreview->refresh();
        };
    }
    return m_preview;
}

bool PaneViewController::canPreviewActiveTab() const
{
    const std::optional<Tab> tab = activeTab();
    return tab
        && (PanePreview::canPreview(*tab->document)
            || (!tab->document->assetKind() && rendersAsImage(tab->document->filePath())));
}

bool PaneViewController::isPreviewingActiveTab() const
{
    const std::optional<Tab> tab = activeTab();
    return tab && tab->isPreviewing;
}

void PaneViewController::toggleMarkdownPreview()
{
    if (!canPreviewActiveTab())
        return;
    Tab& tab = m_tabs[m_activeIndex];
    // A drawing shown as a picture keeps its editor's position.
    const bool markdown = PanePreview::canPreview(*tab.document);
    const double top = tab.isPreviewing && markdown ? preview()->topLine(*tab.document)
                                                    : (tab.textView ? PanePreview::topLine(*tab.textView) : 1.0);
    // Flipped through the reference into m_tabs, because showActiveTab reads the flag from there.
    tab.isPreviewing = !tab.isPreviewing;
    showActiveTab();
    // Runs the pending layout now, so that the incoming widget has its size before a geometry is
    // read or a position is scrolled to.
    if (m_view)
        m_view->layout()->activate();
    // showActiveTab has already asked for a render from the top; the one below supersedes it and
    // carries the line to scroll to.
    if (tab.isPreviewing && markdown) {
        // The preview scrolls there once its render arrives.
        preview()->render(*tab.document, true, top);
    } else {
        preview()->cancelRefresh();
        if (tab.textView)
            PanePreview::scroll(*tab.textView, top);
    }
    focusEditor();
    refreshTitle();
}

void PaneViewController::adopt(EditorTextView* view)
{
    QPointer<PaneViewController> self(this);
    view->onDidBecomeFocused = [self] {
        if (self)
            self->takeFocus();
    };
    view->onSelectionChange = [self] {
        // Selection changes in a pane without the focus are not reported to the window.
        if (self && self->isFocused() && self->m_host.onSelectionChange)
            self->m_host.onSelectionChange();
    };
    QPointer<EditorTextView> edited(view);
    // The view hears every edit of its text, whoever made it: the preview of
    // the active tab follows it.
    view->onTextEdited = [self, edited] {
        // An edit in a background tab needs no refresh here, since showActiveTab renders the
        // preview anew when that tab is selected.
        const std::optional<Tab> active = self ? self->activeTab() : std::nullopt;
        if (!active || active->textView != edited)
            return;
        if (active->isPreviewing)
            self->preview()->scheduleRefresh();
        if (self->isFocused() && self->m_host.onActiveDocumentEdited)
            self->m_host.onActiveDocumentEdited();
    };
    view->onDropFiles = [self](const QStringList& paths) {
        if (self && self->m_host.openDroppedFiles) {
            // Opening a file may replace the clean tab whose view is running this callback, and
            // detach then clears the callback. The local copy lets the call finish without it.
            const auto open = self->m_host.openDroppedFiles;
            open(paths);
        }
    };
    // The Ctrl+K chord hint shows in the window while the chord is armed.
    view->keyChords().onChordPending = [self](const QString& hint) {
        if (self && self->m_host.onChordHint)
            self->m_host.onChordHint(hint);
    };
    view->keyChords().onChordEnded = [self] {
        if (self && self->m_host.onChordHint)
            self->m_host.onChordHint(std::nullopt);
    };
    view->onColouringProblem = [self](const QString& problem) {
        if (self && self->m_host.onColouringProblem)
            self->m_host.onColouringProblem(problem);
    };
}

void PaneViewController::detach(const Tab& tab)
{
    if (!tab.textView)
        return;
    // The document may live on in another pane, so its later events must find nothing of this tab
    // to call.
    tab.textView->onDidBecomeFocused = nullptr;
    tab.textView->onSelectionChange = nullptr;
    tab.textView->onTextEdited = nullptr;
    tab.textView->onColouringProblem = nullptr;
    tab.textView->onDropFiles = nullptr;
    tab.textView->keyChords().onChordPending = nullptr;
    tab.textView->keyChords().onChordEnded = nullptr;
    tab.textView->setDelegate(nullptr);
    // The tab's view is no longer on the text, though it is deleted only on
    // the next turn.
    if (tab.document)
        tab.document->forgetView(tab.textView);
    if (LayoutManager* layoutManager = tab.textView->layoutManager()) {
        // Without this, a document still open elsewhere would go on notifying the layout manager
        // of a view about to be deleted.
        if (tab.document && tab.document->textStorage())
            tab.document->textStorage()->removeListener(layoutManager);
    }
}

// Takes a tab's views out of the pane and deletes them on the next turn
// (the tab may be closing from inside one of its own views' events).
void PaneViewController::dispose(const Tab& tab)
{
    // A background tab's scroll view is not in the layout, and neither is one that showActiveTab
    // has already taken out.
    if (m_contentLayout && m_contentLayout->indexOf(tab.scrollView) >= 0)
        m_contentLayout->removeWidget(tab.scrollView);
    tab.scrollView->hide();
    detach(tab);
    tab.scrollView->setParent(nullptr);
    tab.scrollView->deleteLater();
}

void PaneViewController::removeTab(int index, bool recordingClosure)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // The host hears of the closure while the tab is still in the list.
    if (recordingClosure && m_host.onTabWillClose)
        m_host.onTabWillClose(m_tabs[index].document);
    const int oldActive = m_activeIndex;
    // This copy keeps the document alive until the views have been detached from it, even if no
    // other tab holds it.
    const Tab tab = m_tabs.takeAt(index);

    const int n = m_tabs.size();
    if (n > 0 && index != oldActive) {
        dispose(tab);
        // With A, B, C, D and C active at 2, closing A moves the active index to 1, which is still
        // C.
        if (index < m_activeIndex)
            --m_activeIndex;
        refreshTabBar();
    } else {
        // The closing editor leaves with the next tab's arrival, which
        // takes the keyboard from it.
        m_activeIndex = n > 0 ? std::min(n - 1, index) : -1;
        showActiveTab();
        dispose(tab);
        refreshTabBar();
        focusEditor();
    }
    refreshTitle();
}

void PaneViewController::insertTab(std::shared_ptr<Document> document, int index)
{
    if (!document)
        return;
    view();
    if (const int existing = indexOf(document.get()); existing >= 0) {
        moveTab(existing, index);
        // Looked up again because moveTab may have put the tab at an index other than the one
        // asked for.
        selectTab(indexOf(document.get()));
        return;
    }
    const auto [textView, scrollView] = makeViews(*document);
    const int k = std::clamp(index, 0, int(m_tabs.size()));
    m_tabs.insert(k, Tab{std::move(document), textView, scrollView, false});
    selectTab(k);
}

void PaneViewController::moveTab(int from, int to)
{
    if (from < 0 || from >= m_tabs.size())
        return;
    // The active tab is remembered by its document and looked up after the move, which covers
    // moves of that tab and moves across it alike.
    const Document* active = activeDocument();
    const Tab tab = m_tabs.takeAt(from);
    // `to` names a gap in the list as it was before the removal. In A, B, C, moving A to gap 2
    // gives B, A, C, and to gap 3 gives B, C, A, since the gaps to the right shift by one.
    int destination = from < to ? to - 1 : to;
    destination = std::clamp(destination, 0, int(m_tabs.size()));
    m_tabs.insert(destination, tab);
    if (active)
        m_activeIndex = indexOf(active);
    refreshTabBar();
    refreshTitle();
}

void PaneViewController::disposeAllTabs(bool recordingClosures)
{
    // The host is told about all the closures, from last tab to first, before any view is taken
    // apart.
    for (qsizetype i = m_tabs.size() - 1; recordingClosures && m_host.onTabWillClose && i >= 0; --i)
        m_host.onTabWillClose(m_tabs[i].document);
    for (const Tab& tab : std::as_const(m_tabs))
        dispose(tab);
    // Cleared after the loop, since dispose handles the views and leaves the list alone. The
    // content area is not filled again; collapse drops the pane right afterwards.
    m_tabs.clear();
    m_activeIndex = -1;
    if (m_loadedAssetPreview)
        m_loadedAssetPreview->unload();
}

void PaneViewController::refreshTabBar()
{
    if (!m_tabBar)
        return;
    QList<TabBarView::Item> items;
    items.reserve(m_tabs.size());
    for (const Tab& tab : std::as_const(m_tabs)) {
        const Document& document = *tab.document;
        TabBarView::Item item;
        item.title = document.displayName();
        item.isDirty = document.isDirty();
        QString tip = document.filePath() ? NativePath::displayed(*document.filePath()) : item.title;
        if (document.isMissingOnDisk())
            tip += QStringLiteral(" — deleted on disk");
        item.toolTip = tip;
        item.isMissingOnDisk = document.isMissingOnDisk();
        item.isPinned = document.filePath() && PinStore::isPinned(*document.filePath());
        // The document's address tells apart two tabs with the same title, and it stays the same
        // when the file is renamed or the tab moves.
        item.identity = quintptr(tab.document.get());
        items.append(item);
        // A screen reader names the editor as the tab is titled; a new name
        // is announced as it is set.
        if (tab.textView && tab.textView->accessibleName() != item.title)
            tab.textView->setAccessibleName(item.title);
    }
    m_tabBar->setItems(items);
    m_tabBar->setSelectedIndex(m_activeIndex);
}

// Picks the widget that should hold the keyboard for what is on show: the picture or player, the
// preview, or the editor. The content container stands in when there is no tab or the asset view
// has not been made.
QWidget* PaneViewController::focusTarget() const
{
    const std::optional<Tab> tab = activeTab();
    if (tab && drawnAssetURL())
        return m_loadedAssetPreview ? static_cast<QWidget*>(m_loadedAssetPreview) : m_contentContainer;
    if (!tab)
        return m_contentContainer;
    if (tab->isPreviewing && m_preview && m_preview->hasView())
        return m_preview->view();
    return tab->textView;
}

void PaneViewController::focusEditor()
{
    // A view that is its own window has not been placed yet, so it must not draw the keyboard to
    // itself.
    if (!m_view || !m_view->window() || m_view->window() == m_view)
        return;
    const std::optional<Tab> tab = activeTab();
    // The editor's focus callback does the rest of the hand-over; the
    // content container and an asset preview have none.
    focusTarget()->setFocus(Qt::OtherFocusReason);
    // An editor that already holds the keyboard gets no new focus event, so the pane also claims
    // the focus itself whenever the host does not yet count it as focused.
    if (!tab || drawnAssetURL() || !isFocused())
        takeFocus();
}

bool PaneViewController::isFocused() const
{
    return m_host.isFocused && m_host.isFocused();
}

void PaneViewController::takeFocus()
{
    if (m_host.focus)
        m_host.focus();
}

// The pane becomes the focused one and its editor takes the keyboard; a
// pane without a window takes neither.
void PaneViewController::handOverFocus()
{
    if (!m_host.focus)
        return;
    m_host.focus();
    focusEditor();
}

void PaneViewController::refreshTitle()
{
    if (isFocused() && m_host.onTitleChange)
        m_host.onTitleChange();
}

// ---- Commands

namespace {

using PaneCommand = void (*)(PaneViewController&);

const QHash<QString, PaneCommand>& paneCommands()
{
    // respondsTo and perform read the same table, so a command added here is both offered and
    // carried out.
    static const QHash<QString, PaneCommand> table{
        {ActionName::showFindBar, [](PaneViewController& pane) { pane.showFindBar(); }},
        {ActionName::findNextMatch, [](PaneViewController& pane) { pane.findNext(); }},
        {ActionName::findPreviousMatch, [](PaneViewController& pane) { pane.findPrevious(); }},
        {ActionName::useSelectionForFind, [](PaneViewController& pane) { pane.useSelectionForFind(); }},
        {ActionName::hideFindBar, [](PaneViewController& pane) { pane.closeFindBar(); }},
        {ActionName::toggleMarkdownPreview, [](PaneViewController& pane) { pane.toggleMarkdownPreview(); }},
    };
    return table;
}

} // namespace

bool PaneViewController::respondsTo(const QString& action) const
{
    return paneCommands().contains(action);
}

void PaneViewController::perform(const QString& action, QObject*)
{
    // An unknown action yields a null function pointer and is ignored.
    if (const PaneCommand command = paneCommands().value(action))
        command(*this);
}

// The window decides how a command is offered: it knows the drawer and the
// focus as well as this pane.
bool PaneViewController::validate(MenuItem* item)
{
    return m_host.validate ? m_host.validate(item) : Responder::validate(item);
}

std::optional<QString> PaneViewController::selectionForFind() const
{
    const std::optional<Tab> tab = activeTab();
    if (!tab)
        return std::nullopt;
    const Range range = tab->textView->selectedRange();
    if (range.len <= 0)
        return std::nullopt;
    return tab->textView->string().mid(range.loc, range.len);
}

void PaneViewController::showFindBar()
{
    FindBarView* bar = findBar();
    const std::optional<Tab> tab = activeTab();
    bar->setTextView(tab ? tab->textView : nullptr);
    // Set before the bar is activated, because height changes reported by the bar are ignored
    // while the flag is false.
    m_isFindBarVisible = true;
    setFindBarHeight(findBarHeight(), true);
    m_tabBar->setOpensOntoEditor(false);
    // The editor was assigned above, so the selected text becomes the bar's input with the right
    // text already set to search.
    bar->activate(selectionForFind());
}

void PaneViewController::closeFindBar()
{
    if (!m_isFindBarVisible)
        return;
    // Cleared first, so that a height change reported during the steps below cannot reopen the
    // bar.
    m_isFindBarVisible = false;
    // The bar hands its selection to the editor before the highlights go and the keyboard returns
    // there.
    m_findBar->commitSelectionToEditor();
    m_findBar->clearHighlights();
    setFindBarHeight(0, true);
    m_tabBar->setOpensOntoEditor(true);
    focusEditor();
}

void PaneViewController::findNext()
{
    if (!m_findBar || m_findBar->searchField()->text().isEmpty())
        return;
    const std::optional<Tab> tab = activeTab();
    // aimFindBar does not follow tab changes while the bar is closed, so the bar is pointed at the
    // active editor before the search. The search text survives closing, which lets this command
    // work without the bar on show.
    m_findBar->setTextView(tab ? tab->textView : nullptr);
    m_findBar->findNext();
}

void PaneViewController::findPrevious()
{
    if (!m_findBar || m_findBar->searchField()->text().isEmpty())
        return;
    const std::optional<Tab> tab = activeTab();
    m_findBar->setTextView(tab ? tab->textView : nullptr);
    m_findBar->findPrevious();
}

// The selection becomes the search text, searched without moving the
// selection; the bar stays as it is (open or closed).
void PaneViewController::useSelectionForFind()
{
    view();
    const std::optional<Tab> tab = activeTab();
    if (!tab || tab->textView->selectedRange().len < 1)
        return;
    FindBarView* bar = findBar();
    bar->setTextView(tab->textView);
    const Range range = tab->textView->selectedRange();
    bar->searchField()->setText(tab->textView->string().mid(range.loc, range.len));
    bar->runSearch(false);
}

void PaneViewController::setFindBarHeight(double height, bool animated)
{
    // A running animation would go on setting heights against the new one.
    if (m_findBarAnimation)
        m_findBarAnimation->stop();
    // With motion turned off or the pane not visible, the height is set in one step.
    const bool animates = animated && Theme::Motion::animates() && m_view && m_view->isVisible();
    if (!animates) {
        m_findBar->setFixedHeight(int(height));
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(150);
    // Starts from the present height, so reopening a bar that had shrunk to 20 continues from 20
    // instead of jumping.
    animation->setStartValue(double(m_findBar->height()));
    animation->setEndValue(height);
    animation->setEasingCurve(height > 0 ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    QPointer<FindBarView> bar(m_findBar);
    connect(animation, &QVariantAnimation::valueChanged, this, [bar](const QVariant& value) {
        if (bar)
            bar->setFixedHeight(int(value.toDouble()));
    });
    m_findBarAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PaneViewController::applyChromeMetrics()
{
    if (!m_view)
        return;
    m_tabBar->setFixedHeight(int(Chrome::pad(36)));
    // The height is renewed only for an open bar; a closed one has to stay at 0.
    if (m_isFindBarVisible)
        setFindBarHeight(findBarHeight(), false);
    m_view->updateGeometry();
}

} // namespace morwick
