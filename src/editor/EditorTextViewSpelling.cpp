// The editor view's spelling: Check Document Now, the spelling panel, the
// comment and string runs spelling looks at in source files, and correcting
// a misspelled word as typing ends it.
#include "editor/EditorTextView.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "editor/SpellingFinder.h"
#include "editor/SpellingUnderlines.h"
#include "editor/SpellingPanel.h"
#include "editor/SpellingScope.h"
#include "platform/Appearance.h"
#include "platform/SpellChecker.h"
#include "platform/Workspace.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"


#include <algorithm>

namespace morwick {

namespace {

// The one colour of the kept runs: only whether a character is in one
// matters.
constexpr QRgb spellingRunColour = 1;

} // namespace

// ---- Check Document Now and the panel

void EditorTextView::checkSpelling()
{
    QPointer<EditorTextView> self(this);
    findNextMisspelling([self](std::optional<Range> word) {
        if (!self || word)
            return;
        Workspace::beep();
        self->announceSpelling(tr("No misspelled words"));
    });
}

void EditorTextView::showSpellingPanel()
{
    SpellingPanel::of(window())->showFor(this);
}

void EditorTextView::findNextMisspelling(std::function<void(std::optional<Range>)> done)
{
    if (!m_spellingFinder)
        m_spellingFinder = std::make_unique<SpellingFinder>(SpellChecker::shared());
    // Markdown is checked outside its fenced code, as its underlines are.
    const std::optional<QString> documentLanguage = m_document ? m_document->syntaxIdentifier() : std::nullopt;
    const bool markdown = documentLanguage && *documentLanguage == QLatin1String("markdown");
    const std::optional<QString> language =
        markdown ? documentLanguage : spellingCoversWholeText() ? std::nullopt : documentLanguage;
    const quint64 generation = m_textGeneration;
    QPointer<EditorTextView> self(this);
    m_spellingFinder->find(string(), language, selectedRange().end(),
                           [self, generation, done = std::move(done)](std::optional<Range> word) {
                               if (!self)
                                   return;
                               // The text changed while the worker read it:
                               // its answer may point anywhere.
                               if (self->m_textGeneration != generation) {
                                   self->findNextMisspelling(done);
                                   return;
                               }
                               if (word) {
                                   self->setSelectedRange(*word);
                                   self->scrollRangeToVisible(*word);
                               }
                               if (done)
                                   done(word);
                           });
}

bool EditorTextView::isFindingMisspelling() const
{
    return m_spellingFinder && m_spellingFinder->isSearching();
}

bool EditorTextView::spellingCoversWholeText() const
{
    if (!m_document)
        return true;
    const std::optional<QString>& path = m_document->filePath();
    return AppSettings::category(path) == AppSettings::FontCategory::prose || !m_document->syntaxIdentifier();
}

QString EditorTextView::accessibleAttributes(int offset, Range* run) const
{
    // A word underlined as misspelled reads as invalid spelling; the text
    // between such words has no attributes. Words are looked for around the
    // offset only, as far as spelling marks a word again after an edit.
    const int length = int(string().size());
    constexpr int reach = SpellingUnderlines::marginCharacters;
    const Range around = Range::fromBounds(std::max(0, offset - reach), std::min(length, offset + reach));
    *run = around;
    if (!m_spelling || !m_spelling->isEnabled())
        return TextView::accessibleAttributes(offset, run);
    for (const Range& word : m_spelling->underlines(around)) {
        if (word.loc <= offset && offset < word.end()) {
            *run = word;
            return QStringLiteral("invalid:spelling;");
        }
        if (word.end() <= offset)
            *run = Range::fromBounds(word.end(), run->end());
        else if (word.loc > offset && word.loc < run->end())
            *run = Range::fromBounds(run->loc, word.loc);
    }
    return QString();
}

void EditorTextView::announceSpelling(const QString& message)
{
    if (!Appearance::assistiveTechnologyActive() || window() == this)
        return;
    Appearance::announce(this, message);
}

// ---- The runs spelling looks at in source files

void EditorTextView::keepSpellingRuns(const QList<SyntaxToken>& tokens)
{
    const int length = textStorage() ? textStorage()->length() : 0;
    std::vector<RunList::Run> runs;
    for (const Range region : SpellingScope::regions(tokens)) {
        if (region.end() <= length)
            runs.push_back(RunList::Run{region.loc, region.end(), spellingRunColour});
    }
    m_spellingRuns.clear();
    if (!runs.empty())
        m_spellingRuns.replace(Range(0, length), runs);
}

void EditorTextView::spellingRunsFollowEdit(const TextChange& change)
{
    if (m_spellingRuns.isEmpty())
        return;
    for (auto piece = change.pieces.rbegin(); piece != change.pieces.rend(); ++piece)
        m_spellingRuns.edit(piece->oldLoc, piece->oldLength, piece->newLength);
    // Text typed at the end of a run (a line comment being written, most
    // often) belongs to it until the colouring has seen it.
    for (const TextChange::Piece& piece : change.pieces) {
        if (piece.newLength == 0 || piece.newLoc == 0)
            continue;
        std::vector<RunList::Run> before;
        m_spellingRuns.collect(Range(piece.newLoc - 1, 1), before);
        if (!before.empty() && before.back().end == piece.newLoc)
            m_spellingRuns.add(Range::fromBounds(before.back().start, piece.newRange().end()), spellingRunColour);
    }
}

bool EditorTextView::spellingCounts(Range word) const
{
    if (spellingCoversWholeText())
        return true;
    std::vector<RunList::Run> runs;
    m_spellingRuns.collect(Range(word.loc, word.len), runs);
    return std::any_of(runs.begin(), runs.end(),
                       [word](const RunList::Run& run) { return run.start <= word.loc && run.end >= word.end(); });
}

// ---- Correcting as typing ends a word

std::optional<QString> EditorTextView::spellingGuess(Range word) const
{
    if (!isEditable() || !spellingCounts(word))
        return std::nullopt;
    SpellChecker& checker = SpellChecker::shared();
    const QStringView spelled = QStringView(string()).mid(word.loc, word.len);
    if (checker.isCorrect(spelled))
        return std::nullopt;
    const QStringList guesses = checker.guesses(spelled);
    if (guesses.isEmpty() || guesses.first() == spelled)
        return std::nullopt;
    return guesses.first();
}

} // namespace morwick
