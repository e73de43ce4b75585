// A document's indentation style: guessed from its text, chosen by the user,
// and converted as one undo step.
#include "core/Document.h"

#include "core/DocumentTextView.h"
#include "core/EditCarrying.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

namespace morwick {

// Overwrites even a chosen style, so callers that must keep one check m_indentationOrigin first,
// as reload() does. It neither restyles nor announces; that is left to the caller.
void Document::guessIndentation(const QString& text, const std::optional<QString>& path)
{
    const IndentationStyle detected = IndentationStyle::detected(text, IndentationStyle::defaultStyle());
    IndentationStyle style = detected;
    if (path) {
        // An override for the path decides only between tabs and spaces; the width stays as
        // detected.
        if (const std::optional<bool> tabs = IndentationStyle::override(path))
            style.usesTabs = *tabs;
    }
    m_indentation = style;
    // A result equal to the default style counts as unset, even when the text itself led to it.
    m_indentationOrigin = style != IndentationStyle::defaultStyle() ? IndentationOrigin::guessed : IndentationOrigin::unset;
}

void Document::guessIndentationFromBuffer()
{
    const IndentationStyle before = m_indentation;
    guessIndentation(m_textStorage->string(), m_filePath);
    if (m_indentation != before) {
        refreshStyling();
        postDidChange();
    }
}

void Document::chooseIndentation(const IndentationStyle& style)
{
    // Set before the comparison, so that choosing the style already in use still pins it against
    // the guess a reload makes.
    m_indentationOrigin = IndentationOrigin::chosen;
    if (style == m_indentation)
        return;
    m_indentation = style;
    refreshStyling();
    postDidChange();
}

void Document::undoablySetIndentation(const IndentationStyle& style, IndentationOrigin origin)
{
    const IndentationStyle previousStyle = m_indentation;
    const IndentationOrigin previousOrigin = m_indentationOrigin;
    // Registered before the early return, so a change of origin alone can be undone too. Undoing
    // calls this method again, which registers the opposite step and so provides the redo.
    m_undoManager->registerUndo(this, [this, previousStyle, previousOrigin] {
        undoablySetIndentation(previousStyle, previousOrigin);
    });
    m_indentationOrigin = origin;
    if (style == m_indentation)
        return;
    m_indentation = style;
    refreshStyling();
    postDidChange();
}

bool Document::convertIndentation(bool toTabs)
{
    const IndentationStyle source = m_indentation;
    const IndentationStyle target{toTabs, source.width};
    const QString& text = m_textStorage->string();
    const QList<IndentEdit> edits = IndentationStyle::conversionEdits(text, target, source.width);
    // With nothing to convert, the style is still adopted as chosen, but without an undo step;
    // false means that the text was not edited.
    if (edits.isEmpty()) {
        m_indentationOrigin = IndentationOrigin::chosen;
        if (target != m_indentation) {
            m_indentation = target;
            refreshStyling();
            postDidChange();
        }
        return false;
    }

    struct Carets {
        DocumentTextView* view;
        QList<Range> ranges;
    };
    // The carets are carried through the edits before these are applied: the edits' offsets refer
    // to the old text, and `text` is a reference to the storage's string, which the replacement
    // changes.
    std::vector<Carets> carets;
    for (DocumentTextView* view : textViews()) {
        QList<Range> ranges = view->caretRanges();
        for (Range& r : ranges)
            r = EditCarrying::throughEdits(r, edits, text);
        carets.push_back({view, std::move(ranges)});
    }

    const QString name = toTabs ? QStringLiteral("Convert Indentation to Tabs") : QStringLiteral("Convert Indentation to Spaces");
    QList<Replacement> replacements;
    replacements.reserve(edits.size());
    for (const IndentEdit& e : edits)
        replacements.append({Range(e.location, e.removeLength), e.insert});
    // One group holds the text edits and the style change, so a single undo takes back both.
    m_undoManager->beginUndoGrouping();
    applyReplacements(replacements, name);
    undoablySetIndentation(target, IndentationOrigin::chosen);
    m_undoManager->endUndoGrouping();
    m_undoManager->setActionName(name);

    // The carried ranges are offsets into the converted text, so they can be set only now.
    for (const Carets& c : carets)
        c.view->setCaretRanges(c.ranges);
    return true;
}

} // namespace morwick
