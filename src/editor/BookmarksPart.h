#pragma once

#include "textview/TextViewPart.h"

namespace morwick {

class Document;
class EditorTextView;

// The editor view's commands on its document's bookmarks: toggle the one on
// the caret's line, go to the next or previous one (centred), put a caret at
// every one, clear them. A screen reader hears a bookmark set or removed.
class BookmarksPart final : public TextViewPart {
public:
    explicit BookmarksPart(EditorTextView& view) : m_view(view) {}

    void toggleBookmark();
    void nextBookmark() { goToBookmark(true); }
    void previousBookmark() { goToBookmark(false); }
    void selectAllBookmarks();
    void clearBookmarks();
    // Tells a screen reader whether the line holding `offset` is bookmarked
    // now; silent without one or outside a window.
    void announceBookmark(int offset, Document* document);

    // ---- TextViewPart
    bool respondsTo(const QString& action) const override;
    bool perform(const QString& action) override;
    std::optional<bool> validate(const QString& action) const override;

private:
    // Puts the caret on the next (or previous) bookmark, centred.
    void goToBookmark(bool after);

    EditorTextView& m_view;
};

} // namespace morwick
