/*
 * Provides a working text view that counts and records the calls a document or its storage makes
 * on it. A view made here listens to the document's storage through its own layout manager and is
 * then registered with the document. Edits arrive from the storage in two steps, before layout and
 * after it, and each step notes what the view could see then. The link to the document clears
 * itself when the document dies, so either side may be destroyed first.
 */
#pragma once

// A stand-in for the editor's view in document tests: a real TextView on the
// document's storage that records what the document asks of it.
#include "core/Document.h"
#include "core/DocumentTextView.h"
#include "textview/LayoutManager.h"
#include "textview/TextView.h"
#include "textmodel/TextStorage.h"

#include <QList>
#include <QPointer>

namespace morwick {

class FakeDocumentTextView final : public TextView, public DocumentTextView {
public:
    explicit FakeDocumentTextView(LayoutManager* layoutManager)
        : TextView(layoutManager)
    {
    }
    ~FakeDocumentTextView() override
    {
        // The pointer is null when the document went first; otherwise the document must drop this
        // view from its list before the object is gone.
        if (m_document)
            m_document->forgetView(this);
    }

    TextView* textView() override { return this; }
    Document* document() const override { return m_document; }
    void setDocument(Document* document) override
    {
        // Moving to another document, or to none, unregisters the view from the old one first.
        // Setting the same document again keeps the registration.
        if (m_document && m_document != document)
            m_document->forgetView(this);
        m_document = document;
    }
    void configureForMorwick() override { ++configured; }
    void applySyntaxHighlighting() override { ++colouredNow; }
    void setNeedsSyntaxHighlighting() override { ++colouringRequested; }
    void refreshLineNumberRuler() override
    {
        ++rulerRefreshes;
        rulerLineStarts = shownLineStarts();
    }
    QList<Range> caretRanges() const override
    {
        // Fewer than two stored ranges means there is a single caret, and the live selection is
        // the truth for it.
        return extraCarets.size() >= 2 ? extraCarets : QList<Range>{selectedRange()};
    }
    void setCaretRanges(const QList<Range>& ranges) override
    {
        if (ranges.size() >= 2) {
            extraCarets = ranges;
            setSelectedRange(ranges.first());
        } else {
            // Clearing makes caretRanges() fall back to the selection. An empty list is allowed:
            // value(0) then yields a default Range.
            extraCarets.clear();
            setSelectedRange(ranges.value(0));
        }
    }
    LayoutManagerDelegate* layoutManagerDelegate() override { return nullptr; }

    // The view's edit hook, as the storage calls it.
    void textStorageWillLayOutEdit(const TextChange& change) override
    {
        // The base class goes first so that the real view has processed the change before it is
        // recorded.
        TextView::textStorageWillLayOutEdit(change);
        for (const TextChange::Piece& piece : change.pieces)
            foldEdits.append({piece.newRange(), piece.delta()});
    }
    void didFollowEdit(const TextChange&) override
    {
        ++editsFollowed;
        // Takes a copy at this moment, so a test can tell whether the document's line table was
        // already up to date when the view followed the edit.
        editLineStarts = shownLineStarts();
    }

    // A view of `document` on a layout manager of its own, registered as the
    // editor registers its views.
    static FakeDocumentTextView* make(Document& document)
    {
        // The caller owns the returned view, and the view owns the layout manager as its parent.
        // Registration comes last because it already calls back into the finished view to
        // configure and colour it.
        auto* layoutManager = new LayoutManager();
        document.textStorage()->addListener(layoutManager);
        auto* view = new FakeDocumentTextView(layoutManager);
        layoutManager->setParent(view);
        document.adoptView(view);
        return view;
    }

    struct FoldEdit {
        // Where the new text lies after the edit; the change beside it is the growth in
        // characters, negative for a deletion.
        Range range;
        int change = 0;
        bool operator==(const FoldEdit&) const = default;
    };

    int configured = 0;
    int colouredNow = 0;
    int colouringRequested = 0;
    int editsFollowed = 0;
    int rulerRefreshes = 0;
    LineIndex::Starts rulerLineStarts;
    LineIndex::Starts editLineStarts;
    QList<FoldEdit> foldEdits;
    QList<Range> extraCarets;

private:
    LineIndex::Starts shownLineStarts() const
    {
        return m_document ? m_document->lineStarts() : LineIndex::starts(string());
    }

    // Becomes null by itself when the document is destroyed, which the destructor and
    // shownLineStarts() rely on.
    QPointer<Document> m_document;
};

} // namespace morwick
