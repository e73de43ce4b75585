#include "app/WindowSession.h"

#include "app/Session.h"
#include "app/SessionGeometry.h"
#include "core/AppSettings.h"
#include "core/AssetFile.h"
#include "core/Document.h"
#include "core/LocalizedError.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "textmodel/TextStorage.h"
#include "sidebar/SidebarViewController.h"
#include "window/DocumentOpener.h"
#include "window/MorwickWindowController.h"
#include "widgets/PaneSplitView.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace morwick::WindowSession {

namespace {

using RestoredTabs = QHash<const PaneViewController*, QList<SessionRecord::Tab>>;

QRectF primaryScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->geometry()) : QRectF();
}

// The view at the root of the pane tree: the one widget in the root
// container.
QWidget* rootView(const MorwickWindowController& controller)
{
    QWidget* container = controller.rootContainer();
    if (!container)
        return nullptr;
    if (const QLayout* layout = container->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* widget = layout->itemAt(i)->widget())
                return widget;
        }
        return nullptr;
    }
    return container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).value(0);
}

PaneViewController* paneOfView(const MorwickWindowController& controller, const QWidget* view)
{
    for (PaneViewController* pane : controller.panes()) {
        if (pane->isViewLoaded() && pane->view() == view)
            return pane;
    }
    return nullptr;
}

// ---- Capture

class Capture {
public:
    Capture(const MorwickWindowController& controller, DocumentIDs& ids, SessionStore::ScratchTexts& scratch)
        : m_controller(controller), m_ids(ids), m_scratch(&scratch),
          m_holdsTexts(AppSettings::restoresSession() && AppSettings::keepsUnsavedChanges())
    {
    }
    Capture(const MorwickWindowController& controller, DocumentIDs& ids, SessionStore::SaveTexts& texts)
        : m_controller(controller), m_ids(ids), m_texts(&texts),
          m_holdsTexts(AppSettings::restoresSession() && AppSettings::keepsUnsavedChanges())
    {
    }

    // A layout and the child indices from it down to the focused pane
    // (none when the pane is not in it).
    struct Captured {
        SessionRecord::Layout layout;
        std::optional<QList<qint64>> focus;
    };

    // The record of a view of the pane tree; none for a view holding no pane
    // that can be captured. A child that cannot be captured is left out of
    // its split alone; a split left with one child is that child.
    std::optional<Captured> layout(QWidget* view)
    {
        if (auto* split = qobject_cast<PaneSplitView*>(view)) {
            SessionRecord::Split record;
            record.isVertical = split->isVertical();
            std::optional<QList<qint64>> focus;
            QList<double> lengths;
            for (int i = 0; i < split->count(); ++i) {
                QWidget* child = split->widget(i);
                std::optional<Captured> captured = layout(child);
                if (!captured)
                    continue;
                if (captured->focus) {
                    focus = *captured->focus;
                    focus->prepend(qint64(record.children.size()));
                }
                record.children.push_back(std::move(captured->layout));
                lengths.append(record.isVertical ? child->width() : child->height());
            }
            if (record.children.empty())
                return std::nullopt;
            if (record.children.size() == 1) {
                if (focus)
                    focus->removeFirst();
                return Captured{std::move(record.children.front()), std::move(focus)};
            }
            record.ratios = SessionGeometry::ratios(lengths);
            return Captured{SessionRecord::Layout{std::move(record)}, std::move(focus)};
        }
        const PaneViewController* pane = paneOfView(m_controller, view);
        if (!pane)
            return std::nullopt;
        return Captured{paneRecord(*pane), pane == m_controller.focusedPane()
                                               ? std::optional<QList<qint64>>(QList<qint64>())
                                               : std::nullopt};
    }

    SessionRecord::Layout paneRecord(const PaneViewController& pane)
    {
        SessionRecord::Pane record;
        for (const PaneViewController::Tab& tab : pane.tabs())
            record.tabs.append(this->tab(tab));
        record.activeIndex = pane.activeIndex();
        return SessionRecord::Layout{std::move(record)};
    }

private:
    SessionRecord::Tab tab(const PaneViewController::Tab& tab)
    {
        const Document* document = tab.document.get();
        SessionRecord::Tab record;
        auto id = m_ids.constFind(document);
        if (id == m_ids.constEnd())
            id = m_ids.insert(document, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        record.documentID = *id;

        const QString& text = document->textStorage()->string();
        if (m_holdsTexts && (document->isDirty() || (!document->filePath() && !text.isEmpty()))) {
            if (m_scratch) {
                if (!m_scratch->contains(record.documentID))
                    m_scratch->insert(record.documentID, text);
                record.scratchID = record.documentID;
            } else {
                // Named, not copied: the store reads the text where it lies.
                record.scratchID = document->sessionScratchID();
                m_texts->live.insert(*record.scratchID, document->textStorage());
            }
            record.diskStamp = document->diskStamp();
        }
        if (tab.textView) {
            const Range selection = tab.textView->selectedRange();
            record.selectionLocation = selection.loc;
            record.selectionLength = selection.len;
        }
        if (tab.scrollView) {
            const QPointF origin = tab.scrollView->visibleOrigin();
            record.scrollX = SessionGeometry::finiteOr(origin.x(), 0);
            record.scrollY = SessionGeometry::finiteOr(origin.y(), 0);
        }
        record.path = document->filePath();
        record.isPreviewing = tab.isPreviewing;
        return record;
    }

    const MorwickWindowController& m_controller;
    DocumentIDs& m_ids;
    // Where held texts go: copied under the tab's document identifier, or
    // named under the document's own scratch identifier.
    SessionStore::ScratchTexts* m_scratch = nullptr;
    SessionStore::SaveTexts* m_texts = nullptr;
    const bool m_holdsTexts;
};

// ---- Restore

// A text the session holds whose record leads elsewhere comes back as an
// untitled document.
std::shared_ptr<Document> untitledHolding(const QString& text)
{
    return Document::restoringFrom(std::nullopt, text);
}

// The document brought back from a scratch text keeps it under the same
// name, once per text: later saves replace it rather than leave it behind.
void adoptScratch(Document& document, const QString& scratchID, RestoredDocuments& documents)
{
    if (documents.adoptedScratchIDs.contains(scratchID))
        return;
    documents.adoptedScratchIDs.insert(scratchID);
    document.adoptSessionScratchID(scratchID);
    // The file holds the text as it stands: a quit need not write it again.
    if (document.sessionScratchID() == scratchID && document.textStorage())
        SessionStore::noteKept(scratchID, document.textStorage()->editCount());
}

std::shared_ptr<Document> document(const SessionRecord::Tab& tab, RestoredDocuments& documents)
{
    if (const auto found = documents.byDocumentID.constFind(tab.documentID); found != documents.byDocumentID.constEnd()) {
        if (!tab.scratchID || documents.scratchIDOf.value(tab.documentID) == *tab.scratchID)
            return *found;
        if (const auto other = documents.byOtherScratchID.constFind(*tab.scratchID);
            other != documents.byOtherScratchID.constEnd())
            return *other;
        const std::optional<QString> otherText = SessionStore::readScratch(*tab.scratchID);
        if (!otherText)
            return *found;
        const std::shared_ptr<Document> result = untitledHolding(*otherText);
        adoptScratch(*result, *tab.scratchID, documents);
        documents.byOtherScratchID.insert(*tab.scratchID, result);
        return result;
    }
    const std::optional<QString> heldText = tab.scratchID ? SessionStore::readScratch(*tab.scratchID) : std::nullopt;
    std::shared_ptr<Document> result;
    if (tab.path) {
        if (const std::optional<AssetFile::Kind> kind = AssetFile::kind(*tab.path); kind && QFileInfo::exists(*tab.path)) {
            // The held text is never written over an image or a PDF.
            result = heldText ? untitledHolding(*heldText) : std::shared_ptr<Document>(Document::previewing(*tab.path, *kind));
        }
    }
    if (!result) {
        try {
            result = Document::restoringFrom(tab.path, heldText);
        } catch (const LocalizedError&) {
            return nullptr; // an unreadable file without a held text drops its tab
        }
        // A held text stands on the file as it was when the session took
        // it: a file changed since then keeps that older stamp, so the
        // change is noticed and resolved (the usual sheet), never silently
        // overwritten by the next save.
        if (heldText && tab.diskStamp && result->diskStamp() && *result->diskStamp() != *tab.diskStamp)
            result->setDiskStamp(tab.diskStamp);
    }
    if (heldText)
        adoptScratch(*result, *tab.scratchID, documents);
    documents.byDocumentID.insert(tab.documentID, result);
    if (tab.scratchID)
        documents.scratchIDOf.insert(tab.documentID, *tab.scratchID);
    return result;
}

class Rebuild {
public:
    Rebuild(MorwickWindowController& controller, RestoredDocuments& documents)
        : m_controller(controller), m_documents(documents), m_spare(controller.panes())
    {
    }

    // The view of the root of a window's tree: never empty, so that every
    // text brought back into the window lands in a pane on screen.
    QWidget* buildRoot(const SessionRecord::Layout& layout)
    {
        if (QWidget* root = build(layout))
            return root;
        return build(SessionRecord::Layout{SessionRecord::Pane{}});
    }

    RestoredTabs opened;

private:
    // None for a split holding no pane; a split with one child that holds
    // a pane is that child's view.
    QWidget* build(const SessionRecord::Layout& layout)
    {
        if (const SessionRecord::Split* split = layout.split()) {
            QList<QWidget*> children;
            for (const SessionRecord::Layout& child : split->children) {
                if (QWidget* built = build(child))
                    children.append(built);
            }
            if (children.size() <= 1)
                return children.value(0);
            auto* view = new PaneSplitView(split->isVertical);
            for (QWidget* child : std::as_const(children))
                view->addWidget(child);
            return view;
        }
        const SessionRecord::Pane& record = *layout.pane();
        // A fresh window has one empty pane: it becomes the first leaf.
        PaneViewController* pane = m_spare.isEmpty() ? m_controller.makePane() : m_spare.takeFirst();
        QList<SessionRecord::Tab>& restored = opened[pane];
        QList<std::shared_ptr<Document>> shown;
        QSet<const Document*> inPane;
        for (const SessionRecord::Tab& tab : record.tabs) {
            const std::shared_ptr<Document> each = document(tab, m_documents);
            // A second record of a document this pane already shows adds no
            // tab, so the restored records stay in step with the tabs.
            if (!each || inPane.contains(each.get()) || pane->indexOf(each.get()) >= 0)
                continue;
            inPane.insert(each.get());
            shown.append(each);
            restored.append(tab);
        }
        // One batch: the tab bar is laid out once, however many tabs.
        pane->appendTabs(shown);
        if (record.activeIndex >= 0 && record.activeIndex < record.tabs.size() && !restored.isEmpty()) {
            const QString active = record.tabs.at(record.activeIndex).documentID;
            for (int i = 0; i < restored.size(); ++i) {
                if (restored.at(i).documentID == active) {
                    pane->selectTab(i);
                    break;
                }
            }
        }
        return pane->view();
    }

    MorwickWindowController& m_controller;
    RestoredDocuments& m_documents;
    QList<PaneViewController*> m_spare;
};

void applyRatios(const SessionRecord::Layout& layout, QWidget* view)
{
    const SessionRecord::Split* record = layout.split();
    auto* split = qobject_cast<PaneSplitView*>(view);
    if (!record || !split)
        return;
    const int count = split->count();
    if (count != int(record->children.size()) || count < 2)
        return;
    const double extent = split->isVertical() ? split->width() : split->height();
    if (const std::optional<QList<int>> sizes = SessionGeometry::childSizes(record->ratios, count, extent, split->dividerThickness()))
        split->setSizes(*sizes);
    for (int i = 0; i < count; ++i)
        applyRatios(record->children[size_t(i)], split->widget(i));
}

void restoreTab(const SessionRecord::Tab& record, const PaneViewController::Tab& tab)
{
    if (tab.textView) {
        const int length = int(tab.textView->string().size());
        tab.textView->setSelectedRange(SessionGeometry::clampedSelection(record.selectionLocation, record.selectionLength, length));
    }
    // The scroll view holds the offsets within what its scrollers allow, so
    // an offset past the end shows the last page.
    if (tab.scrollView)
        tab.scrollView->scrollToPoint(QPointF(record.scrollX, record.scrollY));
}

void applyViewState(const MorwickWindowController& controller, const SessionRecord::Layout& layout, QWidget* view,
                    const RestoredTabs& opened)
{
    if (const SessionRecord::Split* record = layout.split()) {
        auto* split = qobject_cast<PaneSplitView*>(view);
        if (!split || split->count() != int(record->children.size()))
            return;
        for (int i = 0; i < split->count(); ++i)
            applyViewState(controller, record->children[size_t(i)], split->widget(i), opened);
        return;
    }
    PaneViewController* pane = paneOfView(controller, view);
    if (!pane || !opened.contains(pane))
        return;
    const QList<SessionRecord::Tab>& restored = opened.value(pane);
    const QList<PaneViewController::Tab>& tabs = pane->tabs();
    for (int i = 0; i < restored.size() && i < tabs.size(); ++i)
        restoreTab(restored.at(i), tabs.at(i));
    // Only the active tab's preview comes back; the others open in their editors.
    const int active = pane->activeIndex();
    if (active >= 0 && active < restored.size() && restored.at(active).isPreviewing && pane->canPreviewActiveTab())
        pane->toggleMarkdownPreview();
}

PaneViewController* paneAtPath(const MorwickWindowController& controller, const QList<qint64>& path, QWidget* root)
{
    QWidget* current = root;
    for (const qint64 index : path) {
        auto* split = qobject_cast<PaneSplitView*>(current);
        if (!split || index < 0 || index >= split->count())
            return nullptr;
        current = split->widget(int(index));
    }
    return paneOfView(controller, current);
}

std::optional<SessionRecord::Window> windowRecord(const MorwickWindowController& controller, Capture& capture)
{
    const QWidget* window = controller.window();
    QWidget* root = rootView(controller);
    if (!window || !root)
        return std::nullopt;
    std::optional<Capture::Captured> captured = capture.layout(root);
    // A tree with no pane to capture still holds the window's tabs: they
    // are kept as one pane rather than dropped with the window.
    if (!captured) {
        const QList<PaneViewController*> panes = controller.panes();
        if (panes.isEmpty())
            return std::nullopt;
        SessionRecord::Layout merged = capture.paneRecord(*panes.front());
        auto& mergedPane = std::get<SessionRecord::Pane>(merged.value);
        for (qsizetype i = 1; i < panes.size(); ++i)
            mergedPane.tabs += std::get<SessionRecord::Pane>(capture.paneRecord(*panes.at(i)).value).tabs;
        captured = Capture::Captured{std::move(merged), std::nullopt};
    }

    SessionRecord::Window record;
    const SessionRecord::Rect frame = SessionGeometry::fromQtFrame(QRectF(window->geometry()), primaryScreenGeometry());
    record.frame = {SessionGeometry::finiteOr(frame.x, 0), SessionGeometry::finiteOr(frame.y, 0),
                    SessionGeometry::finiteOr(frame.width, 0), SessionGeometry::finiteOr(frame.height, 0)};
    if (const SidebarViewController* sidebar = controller.sidebar())
        record.folderPath = sidebar->rootFolder();
    const SidebarPresenter& sidebarPresenter = controller.sidebarPresenter();
    record.isSidebarVisible = sidebarPresenter.isSidebarShown();
    const double minimum = SidebarPresenter::sidebarMinimumThickness();
    record.sidebarWidth = SessionGeometry::finiteOr(sidebarPresenter.sidebarArrangedWidth().value_or(minimum), minimum);
    record.layout = std::move(captured->layout);
    record.focusedPanePath = captured->focus.value_or(QList<qint64>());
    return record;
}

} // namespace

std::optional<SessionRecord::Window> captureSession(const MorwickWindowController& controller, DocumentIDs& ids,
                                                    SessionStore::ScratchTexts& scratch)
{
    Capture capture(controller, ids, scratch);
    return windowRecord(controller, capture);
}

std::optional<SessionRecord::Window> captureSession(const MorwickWindowController& controller, DocumentIDs& ids,
                                                    SessionStore::SaveTexts& texts)
{
    Capture capture(controller, ids, texts);
    return windowRecord(controller, capture);
}

bool keepTexts(const MorwickWindowController& controller)
{
    DocumentIDs ids;
    SessionStore::SaveTexts texts;
    captureSession(controller, ids, texts);
    return SessionStore::keepTexts(texts);
}

void applySession(MorwickWindowController& controller, const SessionRecord::Window& record, RestoredDocuments& documents)
{
    if (QWidget* window = controller.window()) {
        const QRectF frame = SessionGeometry::toQtFrame(record.frame, primaryScreenGeometry());
        window->setGeometry(Session::clampToVisibleScreen(frame).toRect());
    }
    // A fresh window has no folder, so the folder applies without a review.
    if (record.folderPath && QFileInfo(*record.folderPath).isDir())
        controller.documentOpener().applyFolder(*record.folderPath);

    for (PaneViewController* pane : controller.panes())
        pane->disposeAllTabs(false);
    QWidget* container = controller.rootContainer();
    QLayout* layout = container->layout();
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->setParent(nullptr); // a pane's view goes back to its pane
        delete item;
    }

    Rebuild rebuild(controller, documents);
    QWidget* root = rebuild.buildRoot(record.layout);
    layout->addWidget(root);

    controller.sidebarPresenter().setSidebarVisible(record.isSidebarVisible, false);
    if (record.isSidebarVisible)
        controller.sidebarPresenter().setSidebarWidth(record.sidebarWidth);

    PaneViewController* focused = paneAtPath(controller, record.focusedPanePath, root);
    if (!focused)
        focused = controller.panes().value(0);
    controller.focusPane(focused);

    QPointer<MorwickWindowController> guard(&controller);
    QPointer<QWidget> rootGuard(root);
    const SessionRecord::Layout tree = record.layout;
    const RestoredTabs opened = rebuild.opened;
    QTimer::singleShot(0, &controller, [guard, rootGuard, tree, opened] {
        if (!guard || !rootGuard)
            return;
        applyRatios(tree, rootGuard);
        applyViewState(*guard, tree, rootGuard, opened);
    });
}

} // namespace morwick::WindowSession
