#pragma once

#include "textmodel/ParagraphTable.h"
#include "textmodel/Range.h"
#include "textmodel/TextAttributes.h"
#include "textmodel/TextChange.h"

namespace morwick {

class TextStorage;

// What hears a text storage: its document, the layout of each of its views,
// and each view. The storage keeps its listeners in one list, ordered by
// kind (the document, then the layouts, then the views; within a kind, in the
// order they were added), and tells each processed edit through it in four
// passes, each over the whole list in that order; a listener answers the
// passes that concern it and leaves the others empty:
//
// 1. didProcessEditing: every edit, characters or attributes, first;
// 2. textStorageWillLayOutEdit: an edit of characters, before any layout
//    has it (a view moves what its layout asks it for, its folds);
// 3. processEditing: the layouts follow the edit, piece by piece;
// 4. textStorageDidProcessEditing: an edit of characters, once every layout
//    has it (a view carries its carets through it and repaints).
//
// `editedRange` is measured in the new text; `changeInLength` is the change
// of the text's length. An attribute-only edit has a mask without
// Characters. A listener removed during an announcement hears no more of it.
class TextStorageListener {
public:
    enum class Kind { Document, Layout, View };

    virtual ~TextStorageListener() = default;

    // Where the listener goes in the storage's list.
    virtual Kind listenerKind() const = 0;

    virtual void didProcessEditing(TextStorage* storage, EditMask mask, Range editedRange, int changeInLength)
    {
        Q_UNUSED(storage);
        Q_UNUSED(mask);
        Q_UNUSED(editedRange);
        Q_UNUSED(changeInLength);
    }
    virtual void textStorageWillLayOutEdit(const TextChange& change) { Q_UNUSED(change); }
    // `paragraphs`: the paragraphs the piece replaced and those it made.
    virtual void processEditing(EditMask mask, Range editedRange, int changeInLength, const ParagraphChange& paragraphs)
    {
        Q_UNUSED(mask);
        Q_UNUSED(editedRange);
        Q_UNUSED(changeInLength);
        Q_UNUSED(paragraphs);
    }
    virtual void textStorageDidProcessEditing(const TextChange& change) { Q_UNUSED(change); }

    // A new text colour and nothing else: no edit, what shows the text
    // paints it again.
    virtual void textStorageDidChangeTextColor() {}

    // The listener was added to `storage`, or (nullptr) removed from it or
    // the storage is going.
    virtual void setTextStorage(TextStorage* storage) { Q_UNUSED(storage); }
};

} // namespace morwick
