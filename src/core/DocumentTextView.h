#pragma once

#include "platform/textmodel/Range.h"

#include <QList>

#include <functional>

namespace morwick {

class Document;
class LayoutManager;
class LayoutManagerDelegate;
class TextView;

// What a document asks of the editor views made on its text storage. The
// editor's view class implements it beside its TextView base, and the editor
// library installs a factory for it, so the core never includes an editor
// header. The document finds its views through the storage's layout
// managers: a layout manager's text view that is also a DocumentTextView is
// one of them.
//
// Everything a view draws or keeps per view (colours, folds, carets, its
// gutter) stays the view's. A view follows every edit of the text itself,
// from its storage (TextView's edit hook); the document tells it only what
// is no edit (a new style, syntax, bookmarks, a reload).
class DocumentTextView {
public:
    // Makes the view of one tab on `layoutManager`, which is already attached
    // to the document's storage; the view does not take the layout manager.
    using Factory = std::function<DocumentTextView*(LayoutManager* layoutManager)>;

    virtual ~DocumentTextView() = default;

    // The view as a text view (the same object).
    virtual TextView* textView() = 0;

    // The document the view shows; the view holds it weakly.
    virtual Document* document() const = 0;
    virtual void setDocument(Document* document) = 0;

    // Applies the editor's look and behaviour settings to a new view.
    virtual void configureForMorwick() = 0;
    // Colours the view now.
    virtual void applySyntaxHighlighting() = 0;
    // Colours the view after its own short delay, once for a burst of
    // changes.
    virtual void setNeedsSyntaxHighlighting() = 0;
    // When the view has a line-number gutter: gives it the document's line
    // table again, resizes it to the line count and redraws it.
    virtual void refreshLineNumberRuler() = 0;

    // Every caret of the view as a range, in text order (one range, the
    // selection, while it has a single caret).
    virtual QList<Range> caretRanges() const = 0;
    // Replaces the view's carets by one forward caret per range.
    virtual void setCaretRanges(const QList<Range>& ranges) = 0;

    // The view as its layout manager's delegate (it says what is folded);
    // may be null.
    virtual LayoutManagerDelegate* layoutManagerDelegate() = 0;

    // The factory of the editor library; empty until one is installed.
    static const Factory& factory();
    static void setFactory(Factory factory);
};

} // namespace morwick
