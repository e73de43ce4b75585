#pragma once

#include "textmodel/ParagraphTable.h"
#include "textmodel/Range.h"
#include "textmodel/TextAttributes.h"
#include "textmodel/TextChange.h"
#include "textmodel/TextEdit.h"
#include "textmodel/TextStorageListener.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace morwick {

// The text of one document, shared by all of its views: a UTF-16 string
// (offsets are UTF-16 units), its paragraph table and the attributes that
// apply to the whole text. It owns none of its listeners, and it never
// registers undo: loading text leaves no undo step.
//
// Every processed edit is told to its listeners, and only to them, through
// one ordered list (see TextStorageListener): the document hears it first;
// then, for an edit of characters, each view, before its layout follows;
// then each layout; then each view again, which carries its selection and
// everything it keeps per view through the edit (see
// TextView::textStorageDidProcessEditing): the views hear each edit from the
// storage, once, whoever made it. Edits between beginEditing() and the outermost endEditing() are
// announced once, with the union of the edited ranges (in the new text) and
// the total change in length. A change set (replaceCharacters with a list)
// is one edit made in one pass over the text, announced once with every
// piece it replaced (processingChange()): layout managers and views carry
// each piece, so their cost follows the pieces, not the text between them.
class TextStorage final : public QObject {
    Q_OBJECT
public:
    explicit TextStorage(QObject* parent = nullptr);
    ~TextStorage() override;

    const QString& string() const { return m_text; }
    int length() const { return int(m_text.size()); }
    QChar characterAt(int i) const { return m_text.at(i); }
    // How many times the characters have changed: a reader that noted it can
    // tell whether the text is still the one it saw.
    quint64 editCount() const { return m_editCount; }
    // The same for edits of the attributes (a new colour alone is none).
    quint64 attributeEditCount() const { return m_attributeEditCount; }

    // Replaces the characters of `range` with plain text.
    void replaceCharacters(Range range, const QString& text);
    // Replaces every range of `edits` (ascending, not overlapping, measured
    // in the current text) in one pass: the text is rebuilt once, whatever
    // the number of edits. Edits that touch are joined; empty ones dropped.
    void replaceCharacters(const QList<TextEdit>& edits);
    // Replaces the whole text as one edit.
    void setString(const QString& text);
    // The same with a text whose paragraph table was made while it was read:
    // the text is taken over without a copy and not gone over again.
    void setString(QString&& text, ParagraphTable&& paragraphs);

    void beginEditing();
    void endEditing();
    bool isEditing() const { return m_editingLevel > 0; }
    // Whether an edit is being announced to the listeners now.
    bool isProcessingEditing() const { return m_processing; }
    // While an edit of characters is announced: its pieces.
    const TextChange& processingChange() const { return m_processingChange; }

    const TextAttributes& textAttributes() const { return m_attributes; }
    // An attribute-only edit of the whole text; a new text colour alone is
    // no edit: the views paint again with it.
    void setTextAttributes(const TextAttributes& attributes);

    // Adds the listener at its kind's end of the list (once) and tells it
    // so; removing it tells it too. The storage going removes them all.
    void addListener(TextStorageListener* listener);
    void removeListener(TextStorageListener* listener);
    const QList<TextStorageListener*>& listeners() const { return m_listeners; }

    // Paragraphs, split at every line break (see ParagraphTable).
    const ParagraphTable& paragraphs() const { return m_paragraphs; }
    int paragraphCount() const { return m_paragraphs.count(); }
    int paragraphIndex(int offset) const { return m_paragraphs.indexOf(offset); }
    int paragraphStart(int index) const { return m_paragraphs.start(index); }
    // Where the paragraph's line break starts (its end when it has none).
    int paragraphContentsEnd(int index) const;
    // Where the next paragraph starts (the text length for the last one).
    int paragraphEnd(int index) const
    {
        return index + 1 < m_paragraphs.count() ? m_paragraphs.start(index + 1) : length();
    }
    // The whole paragraph, line break included.
    Range paragraphRange(int index) const { return Range::fromBounds(paragraphStart(index), paragraphEnd(index)); }

private:
    void noteEdit(EditMask mask, int loc, int oldLength, int newLength, const ParagraphChange& change,
                  QString removed = {});
    void noteChange(EditMask mask, TextChange change, std::vector<ParagraphChange> paragraphs);
    // Keeps the text as it was before the first edit of a batch, whose
    // announcement tells what the whole batch removed.
    void keepBatchOriginal();
    void processEditing();

    QString m_text;
    quint64 m_editCount = 0;
    quint64 m_attributeEditCount = 0;
    ParagraphTable m_paragraphs;
    TextAttributes m_attributes;
    QList<TextStorageListener*> m_listeners;
    int m_editingLevel = 0;
    bool m_processing = false;

    // The batch being collected.
    EditMask m_pendingMask;
    Range m_pendingRange = Range::notFound();
    int m_pendingDelta = 0;
    ParagraphChange m_pendingParagraphs;
    bool m_hasPendingParagraphs = false;
    // The pieces of the batch while it holds a single change; a batch of
    // several edits is announced as one piece covering them all.
    TextChange m_pendingChange;
    std::vector<ParagraphChange> m_pendingPieceParagraphs;
    int m_pendingEdits = 0;
    TextChange m_processingChange;
    // The text before the batch's first edit, while a batch collects edits.
    std::optional<QString> m_batchOriginal;
};

} // namespace morwick
