#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace morwick {

struct TextChange;
class TextView;

// A text view's input-method composition: the marked text it shows at every
// caret, over what each caret selected when the composition began (or over
// the marked text already there), and the commit or the taking back that
// ends it. It owns the marked ranges and what each replaced; the edits are
// the view's own plans (TextView::apply), never an undo step until the
// commit, whose undo brings back what the composition replaced. Nothing
// else edits the text, undoes, saves or moves the carets while it lasts: the
// view ends it first (TextView::endComposition).
class Composition {
public:
    explicit Composition(TextView& view);
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    bool hasMarkedText() const { return !m_markedRanges.isEmpty(); }
    const QList<Range>& markedRanges() const { return m_markedRanges; }
    // Shows `text` as the marked text at every caret, over what each caret
    // selected when the composition began (or over the marked text already
    // there), with `selected` inside each; never an undo step.
    void setMarkedText(const QString& text, Range selected);
    void unmark();
    // Takes the composition back out of the text: what it replaced and the
    // carets it began at come back. Whether there was one to take back.
    bool takeBack();
    // The input method's commit at every caret: in place of the marked text,
    // or typed where there is none.
    void commit(const QString& text);
    // While a commit is made: its own edit does not end the composition.
    bool isCommitting() const { return m_committing; }
    // What the view committed when it ended the composition itself. Some
    // input methods commit what they composed once more when they are reset,
    // after the view has committed it: that second commit (the same text,
    // with no composition open) is no new typing.
    void noteEnded(const QString& text) { m_ended = text; }
    // Whether an input method's event is that repeat, which is then
    // forgotten; any other commit or marked text forgets it too.
    bool takeRepeatOfEnded(const QString& commit, const QString& preedit);
    // What an edit of `range` replaces, for undo: what the composition
    // replaced, for marked text.
    QString replacedText(Range range) const;
    // The marked text follows a storage edit, whoever made it.
    void followEdit(const TextChange& change);

private:
    TextView& m_view;
    // The composition's marked text at each caret, and what each replaced.
    QList<Range> m_markedRanges;
    QStringList m_markedOriginals;
    bool m_committing = false;
    QString m_ended;
};

} // namespace morwick
