#pragma once

#include "textmodel/Range.h"

#include <QList>

namespace morwick {

class Document;
class LayoutManagerDelegate;
class TextView;

// What a document asks of the editor views made on its text storage. The
// editor's view class implements it beside its TextView base, so the core
// never includes an editor header. A view registers with its document
// (Document::adoptView) once its layout manager listens to the storage, and
// leaves it (Document::forgetView) as it goes.
//
// Everything a view draws or keeps per view (colours, folds, carets, its
// gutter) stays the view's. A view follows every edit of the text itself,
// from its storage (TextView's edit hook); the document tells it only what
// is no edit (a new style, syntax, bookmarks, a reload).
class DocumentTextView {
public:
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
};

} // namespace morwick
