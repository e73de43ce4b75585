/*
 * Keeps the closed tabs as a list with the latest at the end, and beside it a table of unsaved
 * texts keyed by scratch identifier. Closing a tab pushes an entry and stores its text both in the
 * table and through the scratch store; reopening pops the entry, then takes its text from the
 * table or, failing that, from the store. Each way of adding entries ends in a trim, which spares
 * those that carry text.
 */
#include "window/ClosedTabStack.h"

#include <QUuid>

#include <algorithm>

namespace morwick {

ClosedTabStack::ClosedTabStack(WindowServices::ScratchStore scratchStore)
    : m_scratchStore(std::move(scratchStore))
{
}

void ClosedTabStack::setEntries(const QList<Entry>& entries)
{
    m_entries = entries;
    // With the table emptied, takeKeptText() falls through to the scratch store for these entries.
    m_scratch.clear();
    trim();
}

void ClosedTabStack::clear()
{
    m_entries.clear();
    m_scratch.clear();
}

void ClosedTabStack::takeOlderEntries(ClosedTabStack& older)
{
    if (&older == this || older.m_entries.isEmpty())
        return;
    QList<Entry> entries = older.m_entries;
    // A file with a later entry here keeps only that one, unless the older
    // entry carries unsaved text.
    entries.removeIf([this](const Entry& each) {
        return each.path && !each.scratchID
            && std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& mine) { return mine.path == each.path; });
    });
    // Older entries go in front, so they are popped last and trimmed first.
    m_entries = entries + m_entries;
    for (auto text = older.m_scratch.begin(); text != older.m_scratch.end(); ++text)
        m_scratch.insert(text.key(), text.value());
    older.clear();
    trim();
}

bool ClosedTabStack::push(const std::optional<QString>& path, qint64 selectionLocation, qint64 selectionLength,
                          const std::optional<QString>& keptText, const std::optional<QString>& scratchID)
{
    bool written = true;
    Entry entry;
    // Reusing the identifier makes the new text replace the earlier one in the table under the
    // same key. An identifier given without a text is ignored and the entry gets a fresh one.
    entry.documentID = keptText && scratchID ? *scratchID : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    entry.path = path;
    entry.selectionLocation = selectionLocation;
    entry.selectionLength = selectionLength;
    if (keptText) {
        entry.scratchID = entry.documentID;
        m_scratch.insert(entry.documentID, *keptText);
        if (m_scratchStore.write)
            written = m_scratchStore.write({{entry.documentID, *keptText}});
    }
    if (path) {
        // One entry per file, the latest; but an earlier entry that carries
        // unsaved text stays, or closing the file again would lose that text.
        m_entries.removeIf([&](const Entry& each) { return each.path == path && !each.scratchID; });
    }
    m_entries.append(entry);
    trim();
    return written;
}

// Removes from the front, passing over entries with text, so the stack can stay above the limit
// when too many carry one. With 52 entries of which only the first has text, the second and third
// go and 50 remain.
void ClosedTabStack::trim()
{
    qsizetype excess = m_entries.size() - limit;
    for (qsizetype i = 0; i < m_entries.size() && excess > 0;) {
        if (m_entries[i].scratchID) {
            ++i;
            continue;
        }
        // The index stays put, since the next entry has moved into this place.
        m_entries.removeAt(i);
        --excess;
    }
}

std::optional<ClosedTabStack::Entry> ClosedTabStack::pop()
{
    if (m_entries.isEmpty())
        return std::nullopt;
    // The kept text stays in the table until takeKeptText() is called with the returned entry.
    return m_entries.takeLast();
}

std::optional<QString> ClosedTabStack::takeKeptText(const Entry& entry)
{
    if (!entry.scratchID)
        return std::nullopt;
    if (const auto held = m_scratch.find(*entry.scratchID); held != m_scratch.end()) {
        QString text = held.value();
        m_scratch.erase(held);
        return text;
    }
    return m_scratchStore.read ? m_scratchStore.read(*entry.scratchID) : std::nullopt;
}

void ClosedTabStack::noteFileMoved(const QString& from, const QString& to)
{
    const QString prefix = from.endsWith(QLatin1Char('/')) ? from : from + QLatin1Char('/');
    for (Entry& entry : m_entries) {
        if (!entry.path)
            continue;
        if (*entry.path == from)
            entry.path = to;
        else if (entry.path->startsWith(prefix))
            entry.path = to + QLatin1Char('/') + entry.path->mid(prefix.size());
    }
}

} // namespace morwick
