/*
 * Holds a document's text, keeps its paragraph table in step and tells listeners what changed. An
 * edit of characters calls keepBatchOriginal(), changes m_text, then the table, and passes the
 * result to noteChange(), which folds it into the pending fields. processEditing() turns those
 * fields into one announcement, at once outside a batch or from the outermost endEditing(). The
 * character edits assert that m_processing is down, because listeners are then still following the
 * edit before.
 */
#include "textmodel/TextStorage.h"

#include <algorithm>
#include <utility>

namespace morwick {

namespace {
// Past this many pieces, a layout takes a change as one span.
constexpr size_t ManyPieces = 4096;
}

TextStorage::TextStorage(QObject* parent) : QObject(parent) {}

TextStorage::~TextStorage()
{
    // The list is emptied before anyone is told, so a listener that answers with removeListener()
    // finds nothing there and is not told twice.
    const auto listeners = std::exchange(m_listeners, {});
    for (TextStorageListener* listener : listeners)
        listener->setTextStorage(nullptr);
}

// The last paragraph ends with the text and has no break to take off. For others the break is one
// unit, or two for CR LF: "abc\r\n" at 0 to 5 gives 3.
int TextStorage::paragraphContentsEnd(int index) const
{
    const int start = paragraphStart(index);
    const int end = paragraphEnd(index);
    if (index + 1 >= paragraphCount())
        return end;
    if (end - start >= 2 && m_text.at(end - 1) == u'\n' && m_text.at(end - 2) == u'\r')
        return end - 2;
    return end - 1;
}

void TextStorage::replaceCharacters(Range range, const QString& text)
{
    Q_ASSERT(!m_processing);
    // Input outside the text is cut to it: a range at 8 of length 10 in a text of 12 units
    // replaces the last 4.
    const int loc = std::clamp(range.loc, 0, length());
    const int oldLength = std::clamp(range.len, 0, length() - loc);
    if (oldLength == 0 && text.isEmpty())
        return;
    keepBatchOriginal();
    QString removed = m_text.mid(loc, oldLength);
    m_text.replace(loc, oldLength, text);
    const ParagraphChange change = m_paragraphs.replace(m_text, loc, oldLength, int(text.size()));
    noteEdit(EditAction::Characters, loc, oldLength, int(text.size()), change, std::move(removed));
}

void TextStorage::setString(const QString& text)
{
    Q_ASSERT(!m_processing);
    const int oldLength = length();
    const int oldCount = m_paragraphs.count();
    keepBatchOriginal();
    QString removed = std::exchange(m_text, text);
    m_paragraphs.reset(m_text);
    noteEdit(EditAction::Characters, 0, oldLength, length(), ParagraphChange{0, oldCount, m_paragraphs.count()},
             std::move(removed));
}

void TextStorage::setString(QString&& text, ParagraphTable&& paragraphs)
{
    Q_ASSERT(!m_processing);
    const int oldLength = length();
    const int oldCount = m_paragraphs.count();
    keepBatchOriginal();
    QString removed = std::exchange(m_text, std::move(text));
    m_paragraphs = std::move(paragraphs);
#ifndef NDEBUG
    ParagraphTable made;
    made.reset(m_text);
    Q_ASSERT(made == m_paragraphs);
#endif
    noteEdit(EditAction::Characters, 0, oldLength, length(), ParagraphChange{0, oldCount, m_paragraphs.count()},
             std::move(removed));
}

// Has to run before m_text changes. Outside a batch it does nothing, as the edit hands on its own
// removed text; within one, only the first edit keeps a copy.
void TextStorage::keepBatchOriginal()
{
    // A copy shares the text until the edit changes it.
    if (m_editingLevel > 0 && !m_batchOriginal)
        m_batchOriginal = m_text;
}

void TextStorage::setTextAttributes(const TextAttributes& attributes)
{
    // A new text colour changes no layout: the views only paint again.
    TextAttributes recoloured = m_attributes;
    recoloured.foreground = attributes.foreground;
    if (recoloured == attributes && m_attributes.foreground != attributes.foreground && !m_processing) {
        m_attributes = attributes;
        // The colour goes out at once, even inside a batch, and raises neither edit count. The
        // loop runs over a copy because a listener may change the list.
        const auto listeners = m_listeners;
        for (TextStorageListener* listener : listeners) {
            if (m_listeners.contains(listener))
                listener->textStorageDidChangeTextColor();
        }
        return;
    }
    m_attributes = attributes;
    noteEdit(EditAction::Attributes, 0, length(), length(), ParagraphChange{0, 0, 0});
}

void TextStorage::beginEditing()
{
    ++m_editingLevel;
}

void TextStorage::endEditing()
{
    // An unmatched call is ignored in release builds. A batch in which nothing was noted has an
    // empty mask and announces nothing.
    Q_ASSERT(m_editingLevel > 0);
    if (m_editingLevel > 0 && --m_editingLevel == 0 && m_pendingMask)
        processEditing();
}

void TextStorage::replaceCharacters(const QList<TextEdit>& edits)
{
    Q_ASSERT(!m_processing);
    const int oldTextLength = length();
    // Clamped, clipped to what the previous edit left, touching edits joined.
    QList<TextEdit> joined;
    joined.reserve(edits.size());
    int previousEnd = 0;
    for (const TextEdit& e : edits) {
        int loc = std::clamp(e.range.loc, 0, oldTextLength);
        int end = std::clamp(e.range.end(), loc, oldTextLength);
        // An edit reaching back into the previous one loses the overlap. After 5 to 10, an edit of
        // 8 to 12 becomes 10 to 12, which touches, so both join as 5 to 12 with their replacements
        // in order.
        loc = std::max(loc, previousEnd);
        end = std::max(end, loc);
        if (!joined.isEmpty() && loc == joined.last().range.end()) {
            joined.last().range.len += end - loc;
            joined.last().replacement += e.replacement;
        } else if (end > loc || !e.replacement.isEmpty()) {
            joined.append(TextEdit{Range::fromBounds(loc, end), e.replacement});
        }
        previousEnd = end;
    }
    if (joined.isEmpty())
        return;
    if (joined.size() == 1) {
        replaceCharacters(joined.first().range, joined.first().replacement);
        return;
    }

    keepBatchOriginal();
    qsizetype newTextLength = oldTextLength;
    for (const TextEdit& e : joined)
        newTextLength += e.replacement.size() - e.range.len;
    QString rebuilt;
    rebuilt.reserve(newTextLength);
    // This view reads m_text without a copy, so the rebuilt text and the removed strings must both
    // be taken from it before m_text is assigned.
    const QStringView old(m_text);
    int at = 0;
    for (const TextEdit& e : joined) {
        rebuilt.append(old.mid(at, e.range.loc - at));
        rebuilt.append(e.replacement);
        at = e.range.end();
    }
    rebuilt.append(old.mid(at));
    std::vector<QString> removed;
    removed.reserve(size_t(joined.size()));
    for (const TextEdit& e : joined)
        removed.push_back(old.mid(e.range.loc, e.range.len).toString());
    m_text = std::move(rebuilt);

    // Front to back: each piece meets the paragraph table in the state where
    // the pieces before it are made and the ones after it are not, so its
    // position in the new text is also its position in that state. Each
    // piece touches one block of the table and shifts the later ones; past
    // the point where that costs more than reading the whole text once, the
    // table is made again instead.
    TextChange change = TextChange::fromEdits(joined);
    change.removed = std::move(removed);
    std::vector<ParagraphChange> paragraphs;
    paragraphs.reserve(change.pieces.size());
    // For 10 pieces and 100 blocks the cost is 10 * 1124 = 11240: a text of 10000 units gets a new
    // table, one of 20000 is updated piece by piece. The product is 64-bit so that many pieces
    // cannot overflow it.
    const qint64 incrementalCost = qint64(change.pieces.size()) * (1024 + m_paragraphs.blockCount());
    if (incrementalCost > newTextLength) {
        const ParagraphTable old = std::move(m_paragraphs);
        m_paragraphs = ParagraphTable();
        m_paragraphs.reset(m_text);
        for (const TextChange::Piece& piece : change.pieces)
            paragraphs.push_back(m_paragraphs.pieceChange(old, piece.oldLoc, piece.oldLength, piece.newLoc, piece.newLength));
    } else {
        for (const TextChange::Piece& piece : change.pieces)
            paragraphs.push_back(m_paragraphs.replace(m_text, piece.newLoc, piece.oldLength, piece.newLength));
    }
    noteChange(EditAction::Characters, std::move(change), std::move(paragraphs));
}

void TextStorage::noteEdit(EditMask mask, int loc, int oldLength, int newLength, const ParagraphChange& change,
                           QString removed)
{
    TextChange pieces;
    pieces.pieces.push_back(TextChange::Piece{loc, oldLength, loc, newLength});
    if (mask.testFlag(EditAction::Characters))
        pieces.removed.push_back(std::move(removed));
    noteChange(mask, std::move(pieces), {change});
}

void TextStorage::noteChange(EditMask mask, TextChange change, std::vector<ParagraphChange> paragraphs)
{
    const TextChange::Piece& first = change.pieces.front();
    const int loc = first.newLoc;
    // The pieces count as one span, with the text between them. If 2 units at 10 become 5 and 3
    // units at 20 become 1, the old span is 10 to 23, the new one 10 to 24, and delta is 1.
    const int oldLength = change.pieces.back().oldEnd() - first.oldLoc;
    const int newLength = change.editedRange().len;
    const int delta = newLength - oldLength;
    if (m_pendingRange.isNotFound()) {
        m_pendingRange = Range(loc, newLength);
    } else {
        // Carry the collected range through this edit, then join them.
        const int lo = std::min(m_pendingRange.loc, loc);
        // Both ends are taken in the text before this edit, then the upper one moves by delta.
        // With 10 to 15 pending, replacing 3 units at 2 with 5 gives 2 to 15 + 2 = 17.
        const int hi = std::max(m_pendingRange.end(), loc + oldLength) + delta;
        m_pendingRange = Range::fromBounds(lo, std::max(hi, loc + newLength));
    }
    m_pendingDelta += delta;
    m_pendingMask |= mask;
    if (mask.testFlag(EditAction::Attributes))
        ++m_attributeEditCount;
    if (mask.testFlag(EditAction::Characters)) {
        ++m_editCount;
        // The paragraphs of the whole change, from its first piece's to its last's.
        const int newEnd = paragraphs.back().first + paragraphs.back().newCount;
        int countDelta = 0;
        for (const ParagraphChange& p : paragraphs)
            countDelta += p.newCount - p.oldCount;
        // Taking countDelta off newEnd gives the end in the old numbering. If paragraph 1 becomes
        // two and new paragraph 5 replaces one, newEnd is 6 and countDelta 1: 4 old paragraphs
        // from 1 are now 5.
        const ParagraphChange whole{paragraphs.front().first, newEnd - countDelta - paragraphs.front().first,
                                    newEnd - paragraphs.front().first};
        if (!m_hasPendingParagraphs) {
            m_pendingParagraphs = whole;
            m_hasPendingParagraphs = true;
        } else {
            ParagraphChange& p = m_pendingParagraphs;
            const int lo = std::min(p.first, whole.first);
            const int hi = std::max(p.first + p.newCount, whole.first + whole.oldCount);
            // The union is counted in the state between the two changes, then carried back and
            // forward. Pending {2, 1, 3} with {4, 2, 1} spans 2 to 6, so old is 1 + 4 - 3 = 2 and
            // new is 4 - 2 + 1 = 3.
            p = ParagraphChange{lo, p.oldCount + (hi - lo) - p.newCount, (hi - lo) - whole.oldCount + whole.newCount};
        }
        // Only the first change keeps its pieces; a second one makes their offsets stale, and
        // processEditing() then builds a single piece instead.
        if (++m_pendingEdits == 1) {
            m_pendingChange = std::move(change);
            m_pendingPieceParagraphs = std::move(paragraphs);
        }
    }
    if (m_editingLevel == 0)
        processEditing();
}

void TextStorage::processEditing()
{
    // The batch is taken out and cleared before any listener runs, so a beginEditing() and
    // endEditing() pair inside one finds an empty mask and does not announce it again.
    const EditMask mask = m_pendingMask;
    const Range edited = m_pendingRange;
    const int delta = m_pendingDelta;
    const ParagraphChange paragraphs = m_hasPendingParagraphs ? m_pendingParagraphs : ParagraphChange{};
    TextChange change;
    std::vector<ParagraphChange> pieceParagraphs;
    if (m_pendingEdits == 1) {
        change = std::move(m_pendingChange);
        pieceParagraphs = std::move(m_pendingPieceParagraphs);
    } else if (mask.testFlag(EditAction::Characters)) {
        // Several edits in one batch: one piece covering them all.
        change.pieces.push_back(TextChange::Piece{edited.loc, edited.len - delta, edited.loc, edited.len});
        // Text before the union is unchanged, so its start holds in the old text too. An edited
        // range of 4 to 12 with delta 3 reads 8 - 3 = 5 units at 4.
        change.removed.push_back(m_batchOriginal ? m_batchOriginal->mid(edited.loc, edited.len - delta) : QString());
        pieceParagraphs.push_back(paragraphs);
    }
    m_batchOriginal.reset();
    m_pendingMask = {};
    m_pendingRange = Range::notFound();
    m_pendingDelta = 0;
    m_hasPendingParagraphs = false;
    m_pendingChange = TextChange();
    m_pendingPieceParagraphs.clear();
    m_pendingEdits = 0;

    m_processing = true;
    m_processingChange = std::move(change);
    // The loops go over copies, since listeners may come and go during a call; the live list is
    // asked each time so that a removed one is skipped.
    const auto first = m_listeners;
    for (TextStorageListener* listener : first) {
        if (m_listeners.contains(listener))
            listener->didProcessEditing(this, mask, edited, delta);
    }
    // The later passes go over the list as the first one left it, less the
    // listeners removed since.
    const auto listeners = m_listeners;
    const bool characters = mask.testFlag(EditAction::Characters);
    if (characters) {
        for (TextStorageListener* listener : listeners) {
            if (m_listeners.contains(listener))
                listener->textStorageWillLayOutEdit(m_processingChange);
        }
    }
    for (TextStorageListener* listener : listeners) {
        if (!m_listeners.contains(listener))
            continue;
        if (!characters) {
            listener->processEditing(mask, edited, delta, paragraphs);
            continue;
        }
        // Piece by piece, front to back; attributes are redone once, with the
        // last. A change of very many pieces is laid out again as one span:
        // carrying each piece through the layout would cost more.
        const auto& pieces = m_processingChange.pieces;
        if (pieces.size() > ManyPieces) {
            listener->processEditing(mask, edited, delta, paragraphs);
            continue;
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            // With three pieces and both actions in the mask, the first two go out as characters
            // only and the third with both.
            const EditMask pieceMask = i + 1 < pieces.size() ? EditMask(EditAction::Characters) : mask;
            listener->processEditing(pieceMask, pieces[i].newRange(), pieces[i].delta(), pieceParagraphs[i]);
        }
    }
    // The flag drops before the last pass, so a listener may edit the text from there. The change
    // is held in a local because such an edit would overwrite m_processingChange.
    m_processing = false;
    const TextChange announced = std::move(m_processingChange);
    m_processingChange = TextChange();
    if (characters) {
        for (TextStorageListener* listener : listeners) {
            if (m_listeners.contains(listener))
                listener->textStorageDidProcessEditing(announced);
        }
    }
}

void TextStorage::addListener(TextStorageListener* listener)
{
    if (!listener || m_listeners.contains(listener))
        return;
    const TextStorageListener::Kind kind = listener->listenerKind();
    // Inserting before the first listener of a later kind puts the newcomer last within its own: a
    // layout added to document, layout, view goes to index 2.
    const auto after = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
                                    [kind](const TextStorageListener* l) { return l->listenerKind() > kind; });
    m_listeners.insert(after - m_listeners.cbegin(), listener);
    listener->setTextStorage(this);
}

void TextStorage::removeListener(TextStorageListener* listener)
{
    if (m_listeners.removeOne(listener))
        listener->setTextStorage(nullptr);
}

} // namespace morwick
