// The text view's standard commands that are not typing: the clipboard,
// deleting the selection, selecting all, undo and redo, and the text read
// aloud.

#include "textview/TextView.h"

#include "platform/SpeechSynthesizer.h"
#include "textmodel/EditingCommands.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"
#include "textview/SelectionMime.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>

namespace morwick {

QString TextView::withLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void TextView::copy()
{
    const bool hasSelection = selectedRange().len > 0;
    if (!hasSelection)
        return;
    QApplication::clipboard()->setMimeData(mimeForSelection(m_carets.selectedRanges(), string()));
}

void TextView::cut()
{
    copy();
    if (const auto plan = EditingCommands::deletingSelections(m_carets, tr("Cut")))
        apply(*plan);
}

void TextView::deleteSelection()
{
    if (const auto plan = EditingCommands::deletingSelections(m_carets, tr("Delete")))
        apply(*plan);
}

void TextView::pasteText(const QString& text)
{
    apply(EditingCommands::typing(m_carets, text, tr("Paste"), EditPlan::Kind::other));
}

void TextView::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    pasteText(withLineFeeds(mime->text()));
}

void TextView::selectAll()
{
    if (!m_selectable || !textStorage())
        return;
    setSelectedRanges(QList<Range>{Range(0, textStorage()->length())}, Affinity::Downstream, false);
}

void TextView::undo()
{
    if (UndoManager* manager = undoManager(); manager && m_allowsUndo)
        manager->undo();
}

void TextView::redo()
{
    if (UndoManager* manager = undoManager(); manager && m_allowsUndo)
        manager->redo();
}

void TextView::startSpeaking()
{
    SpeechSynthesizer::shared().speak(textToSpeak());
}

QString TextView::textToSpeak() const
{
    const QString& text = string();
    QList<Range> selections;
    for (const Range& range : selectedRanges()) {
        if (range.len > 0)
            selections.append(range.intersection(Range(0, int(text.size()))));
    }
    // A copy of its own: sharing the storage's string would make the next
    // edit, made while the text is read aloud, copy the whole text.
    if (selections.isEmpty())
        return QString(text.constData(), text.size());
    std::sort(selections.begin(), selections.end(), [](Range a, Range b) { return a.loc < b.loc; });
    QStringList pieces;
    for (const Range& range : std::as_const(selections))
        pieces.append(text.mid(range.loc, range.len));
    return pieces.join(u'\n');
}

} // namespace morwick
