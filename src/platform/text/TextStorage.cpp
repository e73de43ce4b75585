/*
 * Holds text with its paragraph index and reports changes to those that depend on them. A text
 * edit updates both at once, then noteEdit() merges it into one pending range, length change and
 * paragraph change. Outside a beginEditing() and endEditing() pair the result is sent straight
 * away; inside, it waits for the outermost endEditing(). processEditing() then tells the delegate,
 * the layout managers, the notification observers and finally the text views.
 */
#include "platform/text/TextStorage.h"

#include "platform/NotificationCenter.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorageDelegate.h"
#include "platform/text/TextView.h"

#include <algorithm>

namespace morwick {

TextStorage::TextStorage(QObject* parent) : QObject(parent) {}

TextStorage::~TextStorage()
{
    const auto managers = m_layoutManagers;
    for (LayoutManager* lm : managers)
        lm->setTextStorage(nullptr);
}

int TextStorage::paragraphContentsEnd(int index) const
{
    const int start = paragraphStart(index);
    const int end = paragraphEnd(index);
    if (index + 1 >= paragraphCount())
        return end;
    // A "\r\n" pair counts as two units, so "ab\r\n" starting at 0 gives 2. The length test keeps
    // the look back inside this paragraph.
    if (end - start >= 2 && m_text.at(end - 1) == u'\n' && m_text.at(end - 2) == u'\r')
        return end - 2;
    return end - 1;
}

void TextStorage::replaceCharacters(Range range, const QString& text)
{
    Q_ASSERT(!m_processing);
    // Out-of-range input is cut to fit: with length 5, location 3 and length 10 become 3 and 2.
    const int loc = std::clamp(range.loc, 0, length());
    const int oldLength = std::clamp(range.len, 0, length() - loc);
    if (oldLength == 0 && text.isEmpty())
        return;
    m_text.replace(loc, oldLength, text);
    const ParagraphChange change = m_paragraphs.replace(m_text, loc, oldLength, int(text.size()));
    noteEdit(EditAction::Characters, loc, oldLength, int(text.size()), change);
}

void TextStorage::setString(const QString& text)
{
    Q_ASSERT(!m_processing);
    // The old sizes must be read before the text and index are replaced.
    const int oldLength = length();
    const int oldCount = m_paragraphs.count();
    m_text = text;
    m_paragraphs.reset(m_text);
    noteEdit(EditAction::Characters, 0, oldLength, length(), ParagraphChange{0, oldCount, m_paragraphs.count()});
}

void TextStorage::setTextAttributes(const TextAttributes& attributes)
{
    m_attributes = attributes;
    // The paragraph change is a filler, as noteEdit() ignores it unless characters changed.
    noteEdit(EditAction::Attributes, 0, length(), length(), ParagraphChange{0, 0, 0});
}

void TextStorage::beginEditing()
{
    ++m_editingLevel;
}

void TextStorage::endEditing()
{
    Q_ASSERT(m_editingLevel > 0);
    // Pairs may nest, and a group without edits sends nothing.
    if (m_editingLevel > 0 && --m_editingLevel == 0 && m_pendingMask)
        processEditing();
}

void TextStorage::noteEdit(EditMask mask, int loc, int oldLength, int newLength, const ParagraphChange& change)
{
    const int delta = newLength - oldLength;
    if (m_pendingRange.isNotFound()) {
        m_pendingRange = Range(loc, newLength);
    } else {
        // Carry the collected range through this edit, then join them.
        const int lo = std::min(m_pendingRange.loc, loc);
        // Bounds end up in the new text. With 2 to 5 pending, replacing 2 units at 4 with 5 gives
        // max(5, 6) + 3 = 9, so 2 to 9.
        const int hi = std::max(m_pendingRange.end(), loc + oldLength) + delta;
        m_pendingRange = Range::fromBounds(lo, std::max(hi, loc + newLength));
    }
    m_pendingDelta += delta;
    m_pendingMask |= mask;
    if (mask.testFlag(EditAction::Characters)) {
        if (!m_hasPendingParagraphs) {
            m_pendingParagraphs = change;
            m_hasPendingParagraphs = true;
        } else {
            ParagraphChange& p = m_pendingParagraphs;
            // The span is measured between the two edits, where the first's new paragraphs are the
            // second's old ones. {2, 1, 2} followed by {3, 1, 3} spans 2 to 4 and gives {2, 1, 4}.
            const int lo = std::min(p.first, change.first);
            const int hi = std::max(p.first + p.newCount, change.first + change.oldCount);
            p = ParagraphChange{lo, p.oldCount + (hi - lo) - p.newCount, (hi - lo) - change.oldCount + change.newCount};
        }
    }
    if (m_editingLevel == 0)
        processEditing();
}

void TextStorage::processEditing()
{
    // Pending state is copied and reset before any callback, so an edit noted during one starts a
    // fresh record.
    const EditMask mask = m_pendingMask;
    const Range edited = m_pendingRange;
    const int delta = m_pendingDelta;
    const ParagraphChange paragraphs = m_hasPendingParagraphs ? m_pendingParagraphs : ParagraphChange{};
    m_pendingMask = {};
    m_pendingRange = Range::notFound();
    m_pendingDelta = 0;
    m_hasPendingParagraphs = false;

    m_processing = true;
    if (m_delegate)
        m_delegate->didProcessEditing(this, mask, edited, delta);
    // Iterates over a copy, so callbacks can change the list without disturbing the loop.
    const auto managers = m_layoutManagers;
    for (LayoutManager* lm : managers)
        lm->processEditing(mask, edited, delta, paragraphs);
    NotificationCenter::shared().post(DidProcessEditingNotification, this,
                                      {{QStringLiteral("mask"), int(mask)},
                                       {QStringLiteral("location"), edited.loc},
                                       {QStringLiteral("length"), edited.len},
                                       {QStringLiteral("changeInLength"), delta}});
    m_processing = false;
    // Views are told after m_processing is cleared, so they may edit the text in response. The
    // contains() check skips managers removed by an earlier callback.
    if (mask.testFlag(EditAction::Characters)) {
        for (LayoutManager* lm : managers) {
            if (m_layoutManagers.contains(lm) && lm->textView())
                lm->textView()->textStorageDidProcessEditing(edited, delta);
        }
    }
}

void TextStorage::addLayoutManager(LayoutManager* layoutManager)
{
    if (!layoutManager || m_layoutManagers.contains(layoutManager))
        return;
    m_layoutManagers.append(layoutManager);
    layoutManager->setTextStorage(this);
}

void TextStorage::removeLayoutManager(LayoutManager* layoutManager)
{
    // A manager that was not attached here is left alone.
    if (m_layoutManagers.removeOne(layoutManager))
        layoutManager->setTextStorage(nullptr);
}

} // namespace morwick
