/*
 * Runs text view commands looked up by action name in one table. An entry pairs a function on the
 * view with how the command treats carets and, for speaking, a check of whether it can run. Moves
 * by character, word or to an edge give the view a function from caret to target offset through
 * `move`; deletions make one plan for all carets and then apply it. Apart from the constant table
 * no state is kept here: it lives in the view, the clipboard and the shared synthesizer. `perform`
 * does not consult `enabled`, so a caller that cares asks first.
 */
#include "textview/StandardCommands.h"

#include "platform/SpeechSynthesizer.h"
#include "platform/commands/ActionName.h"
#include "textmodel/EditingCommands.h"
#include "textmodel/TextMovement.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"
#include "textview/LayoutManager.h"
#include "textview/SelectionMime.h"
#include "textview/TextScrollView.h"
#include "textview/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMimeData>

#include <algorithm>
#include <utility>

namespace morwick::StandardCommands {

namespace {

using Caret = CaretSet::Caret;

int textLength(const TextView& view)
{
    return view.textStorage() ? view.textStorage()->length() : 0;
}

// ---- Moving and extending

// Every caret to where `target` puts it, by its selection when it moves
// (an empty caret from its place) or by its head when it extends.
template<typename Target>
void move(TextView& view, bool extend, Target target, Affinity affinity = Affinity::Downstream)
{
    // `target` is captured by reference, so this function must not be called after moveCarets has
    // returned.
    view.moveCarets([&target, extend](const Caret& c) { return target(c, extend); }, extend, affinity);
}

void byCharacter(TextView& view, bool forward, bool extend)
{
    const QString& text = view.string();
    move(view, extend, [&text, forward](const Caret& c, bool extending) {
        if (extending)
            return forward ? TextMovement::nextCharacter(text, c.head) : TextMovement::previousCharacter(text, c.head);
        const Range r = c.range();
        // A selection collapses to its edge without a further step: with 3 to 7 selected, forward
        // gives 7 and backward gives 3. An empty caret steps on from its own place.
        if (r.len > 0)
            return forward ? r.end() : r.loc;
        return forward ? TextMovement::nextCharacter(text, r.end()) : TextMovement::previousCharacter(text, r.loc);
    });
}

void byWord(TextView& view, bool forward, bool extend)
{
    const QString& text = view.string();
    move(view, extend, [&text, forward](const Caret& c, bool extending) {
        // Unlike in `byCharacter`, a selection's edge is only the starting point: with 3 to 7
        // selected, forward looks for a word end from 7 on, and backward for a word start from 3.
        const int from = extending ? c.head : forward ? c.range().end() : c.range().loc;
        return forward ? TextMovement::nextWordEnd(text, from) : TextMovement::previousWordStart(text, from);
    });
}

void toRowEdge(TextView& view, bool end, bool extend)
{
    // Where a row wraps, one offset is both its end and the start of the next row. Upstream
    // affinity ties a caret sent to the end to the row it was on; downstream would show it at the
    // start of the row below.
    move(
        view, extend,
        [&view, end](const Caret& c, bool extending) {
            if (end)
                return view.rowEnd(extending ? c.head : c.range().end());
            return view.rowStart(extending ? c.head : c.range().loc);
        },
        end ? Affinity::Upstream : Affinity::Downstream);
}

void toParagraphEdge(TextView& view, bool end, bool extend)
{
    const TextStorage* s = view.textStorage();
    move(view, extend, [s, end](const Caret& c, bool extending) {
        if (!s)
            return 0;
        // For a selection across paragraphs, the end is sought in the paragraph holding the
        // selection's end and the start in the one holding its start. When extending, the head's
        // paragraph decides both.
        const int from = extending ? c.head : end ? c.range().end() : c.range().loc;
        const int paragraph = s->paragraphIndex(from);
        return end ? s->paragraphContentsEnd(paragraph) : s->paragraphStart(paragraph);
    });
}

void toDocumentEdge(TextView& view, bool end, bool extend)
{
    const int target = end ? textLength(view) : 0;
    move(view, extend, [target](const Caret&, bool) { return target; });
}

void scrollPage(TextView& view, int direction)
{
    TextScrollView* scrollView = view.enclosingScrollView();
    if (!scrollView || !view.layoutManager())
        return;
    // A page is one row less than the height, so a row of the old page stays in sight: a view 400
    // high with rows of 20 scrolls by 380, up for a `direction` of -1 and down for 1.
    scrollView->scrollToPoint(view.scrollOffset()
                              + QPointF(0, direction * (view.height() - view.layoutManager()->rowHeight())));
}

void page(TextView& view, int direction, bool extend)
{
    // The carets' share of the same page: 400 over 20 is 20 rows, less one is 19. The quotient is
    // cut to whole rows before the one is taken off, and a view less than two rows high still
    // moves the carets by one.
    const int rows = std::max(1, int(view.height() / view.layoutManager()->rowHeight()) - 1);
    scrollPage(view, direction);
    view.moveCaretsByRows(direction * rows, extend);
}

void centerSelection(TextView& view)
{
    TextScrollView* scrollView = view.enclosingScrollView();
    if (!scrollView || !view.layoutManager())
        return;
    // The layout's rectangle is shifted by the container origin to bring it into the coordinates
    // that scrolling uses.
    const QRectF r
        = view.layoutManager()->boundingRect(view.selectedRange()).translated(view.textContainerOrigin());
    // The horizontal offset is kept. With the selection's middle at y 1000 and a view 400 high,
    // the top goes to 800.
    scrollView->scrollToPoint(QPointF(view.scrollOffset().x(), r.center().y() - view.height() / 2.0));
}

// ---- Typing and deleting

void deleting(TextView& view, const std::function<Range(int caret)>& span, EditPlan::Kind kind)
{
    // The plan for every caret is made before `apply` changes the text, so `span` answers for the
    // unedited text. A plan without edits is not applied.
    const EditPlan plan = EditingCommands::deleting(view.carets(), span, QString(), kind);
    if (!plan.edits.isEmpty())
        view.apply(plan);
}

void deleteToRowEnd(TextView& view)
{
    const QString& text = view.string();
    deleting(
        view,
        [&view, &text](int caret) {
            // A caret already at the row's end would give an empty range, so the next character is
            // taken instead. With the row ending at 3 before a line feed, a caret at 1 deletes 1
            // to 3, and a caret at 3 deletes the line feed and joins the lines.
            int end = view.rowEnd(caret);
            if (end == caret)
                end = EditingCommands::nextCharacter(text, caret).end();
            return Range::fromBounds(caret, end);
        },
        EditPlan::Kind::other);
}

// ---- The clipboard, selecting all, undo

void copy(TextView& view)
{
    // The clipboard takes ownership of the data. Without a selection it is left alone, so it keeps
    // what was copied before.
    if (view.selectedRange().len > 0)
        QApplication::clipboard()->setMimeData(mimeForSelection(view.selectedRanges(), view.string()));
}

void deleteSelections(TextView& view, const QString& actionName)
{
    if (const auto plan = EditingCommands::deletingSelections(view.carets(), actionName))
        view.apply(*plan);
}

void paste(TextView& view)
{
    // The clipboard still owns this object, so it must not be deleted here.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    view.apply(EditingCommands::typing(view.carets(), withLineFeeds(mime->text()), TextView::tr("Paste"),
                                       EditPlan::Kind::other));
}

void selectAll(TextView& view)
{
    if (!view.isSelectable() || !view.textStorage())
        return;
    // One range over the whole text takes the place of the selections there were; an empty text
    // gives 0 to 0.
    view.setSelectedRanges(QList<Range>{Range(0, textLength(view))}, Affinity::Downstream, false);
}

void undoOrRedo(TextView& view, bool redo)
{
    UndoManager* manager = view.undoManager();
    if (!manager || !view.allowsUndo())
        return;
    if (redo)
        manager->redo();
    else
        manager->undo();
}

// ---- Speaking

// Reads aloud what textToSpeak gives, with the application's speech
// synthesizer. Speaking is the synthesizer's business; the text view says
// what to read. Stopping is the application's, whatever has the keyboard by
// then.
void startSpeaking(TextView& view)
{
    SpeechSynthesizer::shared().speak(textToSpeak(view));
}

bool canSpeak(const TextView& view)
{
    // Asks for text and not for a selection, because `textToSpeak` falls back to the whole text
    // when nothing is selected.
    return view.textStorage() && view.textStorage()->length() > 0 && SpeechSynthesizer::shared().isAvailable();
}

struct Command {
    Carets carets;
    // A plain function pointer, so a lambda in the table can capture nothing and has to reach what
    // it needs through the view.
    void (*run)(TextView&);
    // Whether it can be performed now, for a command that says so; the
    // view judges the others.
    bool (*enabled)(const TextView&) = nullptr;
};

const QHash<QString, Command>& table()
{
    using K = EditPlan::Kind;
    // Built on the first call and kept. Lookups compare iterators from two separate calls of
    // `table()`, which is valid only because both reach this same hash.
    static const QHash<QString, Command> commands{
        {ActionName::insertTab, {Carets::each, [](TextView& v) { v.insertText(QStringLiteral("\t")); }}},
        // The plain view has no backtab of its own (the editor's typing
        // outdents the lines of every caret at once): taken, and nothing done.
        {ActionName::insertBacktab, {Carets::once, [](TextView&) {}}},
        {ActionName::insertNewline, {Carets::each, [](TextView& v) { v.insertText(QStringLiteral("\n")); }}},
        {ActionName::insertLineBreak, {Carets::each, [](TextView& v) { v.insertText(QString(QChar(0x2028))); }}},
        {ActionName::deleteBackward, {Carets::each, [](TextView& v) {
             const QString& text = v.string();
             deleting(v, [&text](int caret) { return EditingCommands::previousCharacter(text, caret); }, K::typing);
         }}},
        {ActionName::deleteForward, {Carets::each, [](TextView& v) {
             const QString& text = v.string();
             deleting(v, [&text](int caret) { return EditingCommands::nextCharacter(text, caret); }, K::typing);
         }}},
        {ActionName::deleteWordBackward, {Carets::each, [](TextView& v) {
             const QString& text = v.string();
             deleting(v, [&text](int caret) { return EditingCommands::previousWord(text, caret); }, K::typing);
         }}},
        {ActionName::deleteWordForward, {Carets::each, [](TextView& v) {
             const QString& text = v.string();
             deleting(v, [&text](int caret) { return EditingCommands::nextWord(text, caret); }, K::typing);
         }}},
        {ActionName::deleteToBeginningOfLine, {Carets::each, [](TextView& v) {
             // At a row's start this range is empty and nothing is deleted, whereas
             // `deleteToRowEnd` goes on to the next character at its edge.
             deleting(v, [&v](int caret) { return Range::fromBounds(v.rowStart(caret), caret); }, K::other);
         }}},
        {ActionName::deleteToEndOfLine, {Carets::each, &deleteToRowEnd}},
        {ActionName::cancelOperation, {Carets::once, [](TextView&) {}}},
        {ActionName::copy, {Carets::selections, &copy}},
        {ActionName::cut, {Carets::selections, [](TextView& v) {
             // Copying comes first, while the selected text is still there to be read.
             copy(v);
             deleteSelections(v, TextView::tr("Cut"));
         }}},
        {ActionName::paste, {Carets::each, &paste}},
        {ActionName::delete_, {Carets::selections, [](TextView& v) { deleteSelections(v, TextView::tr("Delete")); }}},
        {ActionName::selectAll, {Carets::once, &selectAll}},
        {ActionName::undo, {Carets::once, [](TextView& v) { undoOrRedo(v, false); }}},
        {ActionName::redo, {Carets::once, [](TextView& v) { undoOrRedo(v, true); }}},
        {ActionName::moveLeft, {Carets::each, [](TextView& v) { byCharacter(v, false, false); }}},
        {ActionName::moveRight, {Carets::each, [](TextView& v) { byCharacter(v, true, false); }}},
        {ActionName::moveUp, {Carets::each, [](TextView& v) { v.moveCaretsByRows(-1, false); }}},
        {ActionName::moveDown, {Carets::each, [](TextView& v) { v.moveCaretsByRows(1, false); }}},
        {ActionName::moveWordLeft, {Carets::each, [](TextView& v) { byWord(v, false, false); }}},
        {ActionName::moveWordRight, {Carets::each, [](TextView& v) { byWord(v, true, false); }}},
        {ActionName::moveToBeginningOfLine, {Carets::each, [](TextView& v) { toRowEdge(v, false, false); }}},
        {ActionName::moveToEndOfLine, {Carets::each, [](TextView& v) { toRowEdge(v, true, false); }}},
        {ActionName::moveToBeginningOfParagraph, {Carets::each, [](TextView& v) { toParagraphEdge(v, false, false); }}},
        {ActionName::moveToEndOfParagraph, {Carets::each, [](TextView& v) { toParagraphEdge(v, true, false); }}},
        {ActionName::moveToBeginningOfDocument, {Carets::each, [](TextView& v) { toDocumentEdge(v, false, false); }}},
        {ActionName::moveToEndOfDocument, {Carets::each, [](TextView& v) { toDocumentEdge(v, true, false); }}},
        {ActionName::moveLeftAndModifySelection, {Carets::each, [](TextView& v) { byCharacter(v, false, true); }}},
        {ActionName::moveRightAndModifySelection, {Carets::each, [](TextView& v) { byCharacter(v, true, true); }}},
        {ActionName::moveUpAndModifySelection, {Carets::each, [](TextView& v) { v.moveCaretsByRows(-1, true); }}},
        {ActionName::moveDownAndModifySelection, {Carets::each, [](TextView& v) { v.moveCaretsByRows(1, true); }}},
        {ActionName::moveWordLeftAndModifySelection, {Carets::each, [](TextView& v) { byWord(v, false, true); }}},
        {ActionName::moveWordRightAndModifySelection, {Carets::each, [](TextView& v) { byWord(v, true, true); }}},
        {ActionName::moveToBeginningOfLineAndModifySelection,
         {Carets::each, [](TextView& v) { toRowEdge(v, false, true); }}},
        {ActionName::moveToEndOfLineAndModifySelection, {Carets::each, [](TextView& v) { toRowEdge(v, true, true); }}},
        {ActionName::moveToBeginningOfParagraphAndModifySelection,
         {Carets::each, [](TextView& v) { toParagraphEdge(v, false, true); }}},
        {ActionName::moveToEndOfParagraphAndModifySelection,
         {Carets::each, [](TextView& v) { toParagraphEdge(v, true, true); }}},
        {ActionName::moveToBeginningOfDocumentAndModifySelection,
         {Carets::each, [](TextView& v) { toDocumentEdge(v, false, true); }}},
        {ActionName::moveToEndOfDocumentAndModifySelection,
         {Carets::each, [](TextView& v) { toDocumentEdge(v, true, true); }}},
        {ActionName::pageUp, {Carets::each, [](TextView& v) { page(v, -1, false); }}},
        {ActionName::pageDown, {Carets::each, [](TextView& v) { page(v, 1, false); }}},
        {ActionName::pageUpAndModifySelection, {Carets::each, [](TextView& v) { page(v, -1, true); }}},
        {ActionName::pageDownAndModifySelection, {Carets::each, [](TextView& v) { page(v, 1, true); }}},
        {ActionName::scrollPageUp, {Carets::once, [](TextView& v) { scrollPage(v, -1); }}},
        {ActionName::scrollPageDown, {Carets::once, [](TextView& v) { scrollPage(v, 1); }}},
        {ActionName::centerSelectionInVisibleArea, {Carets::once, &centerSelection}},
        {ActionName::startSpeaking, {Carets::once, &startSpeaking, &canSpeak}},
    };
    return commands;
}

} // namespace

QStringList names()
{
    // A hash gives its keys in no fixed order, so a caller that needs one has to sort them.
    return table().keys();
}

std::optional<Carets> carets(const QString& action)
{
    const auto it = table().constFind(action);
    if (it == table().constEnd())
        return std::nullopt;
    return it.value().carets;
}

bool movesByRows(const QString& action)
{
    // Matches by prefix and not through the table: moveUpAndModifySelection counts as moveUp does,
    // while scrollPageUp does not, as it begins otherwise. A new action whose name starts with one
    // of these prefixes counts too.
    return action.startsWith(QLatin1String("moveUp")) || action.startsWith(QLatin1String("moveDown"))
        || action.startsWith(QLatin1String("page"));
}

bool perform(TextView& view, const QString& action)
{
    const auto it = table().constFind(action);
    if (it == table().constEnd())
        return false;
    it.value().run(view);
    // True means that the action is known, not that something changed: insertBacktab and
    // cancelOperation do nothing and still count as performed.
    return true;
}

std::optional<bool> enabled(const TextView& view, const QString& action)
{
    const auto it = table().constFind(action);
    // No value stands both for an unknown action and for one without a check. In the table only
    // startSpeaking has a check.
    if (it == table().constEnd() || !it.value().enabled)
        return std::nullopt;
    return it.value().enabled(view);
}

QString unavailableReason(const QString& action)
{
    return action == ActionName::startSpeaking ? SpeechSynthesizer::shared().unavailableReason() : QString();
}

QString textToSpeak(const TextView& view)
{
    const QString& text = view.string();
    QList<Range> selections;
    for (const Range& range : view.selectedRanges()) {
        // Empty selections add nothing, and a range that runs past the text's end is cut to it.
        if (range.len > 0)
            selections.append(range.intersection(Range(0, int(text.size()))));
    }
    // A copy of its own: sharing the storage's string would make the next
    // edit, made while the text is read aloud, copy the whole text.
    if (selections.isEmpty())
        return QString(text.constData(), text.size());
    // Selections are read in text order, whatever order the view lists them in: 10 to 14 listed
    // before 2 to 5 is still spoken second, after a line break.
    std::sort(selections.begin(), selections.end(), [](Range a, Range b) { return a.loc < b.loc; });
    QStringList pieces;
    for (const Range& range : std::as_const(selections))
        pieces.append(text.mid(range.loc, range.len));
    return pieces.join(u'\n');
}

QString withLineFeeds(QString text)
{
    // The pair has to go first: a carriage return and line feed become one line feed here, whereas
    // replacing lone carriage returns first would turn them into two and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace morwick::StandardCommands
