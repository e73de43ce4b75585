/*
 * Carries an editor view's events and commands to the spelling machinery and brings its answers
 * back to the view. Edits, settled carets and new syntax tokens are passed on to the underlines,
 * while the comment and string runs of source text are kept here and shifted with each edit. The
 * menu actions lead to a search that answers later through a callback, so that callback holds the
 * view weakly and compares edit counts before it touches the selection. Whether the whole text or
 * just those runs matter is decided by coversWholeText, which the search, guess and counts rely
 * on.
 */
#include "editor/SpellingPart.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "editor/SpellingFinder.h"
#include "editor/SpellingPanel.h"
#include "editor/SpellingScope.h"
#include "editor/SpellingUnderlines.h"
#include "platform/Appearance.h"
#include "platform/SpellChecker.h"
#include "platform/Workspace.h"
#include "platform/commands/ActionName.h"
#include "textmodel/TextStorage.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace morwick {

namespace {

// The one colour of the kept runs: only whether a character is in one
// matters.
constexpr QRgb spellingRunColour = 1;

} // namespace

// The underlines exist from the start; the finder is made by the first search, so m_finder may be
// null until then.
SpellingPart::SpellingPart(EditorTextView& view)
    : m_view(view),
      m_underlines(std::make_unique<SpellingUnderlines>(view, SpellChecker::shared(), SpellingUnderlines::sharedPool()))
{
}

// Defined here because the header only forward-declares the classes behind the two unique_ptr
// members, and deleting them needs their complete types.
SpellingPart::~SpellingPart() = default;

// ---- Check Document Now and the panel

void SpellingPart::checkSpelling()
{
    // The answer may come after the view is gone, so the callback holds it weakly and reaches the
    // part through the view instead of capturing this. A found word needs nothing more here, since
    // findNextMisspelling has already selected it.
    QPointer<EditorTextView> view(&m_view);
    findNextMisspelling([view](std::optional<Range> word) {
        if (!view || word)
            return;
        Workspace::beep();
        view->spelling().announce(QCoreApplication::translate("SpellingPart", "No misspelled words"));
    });
}

void SpellingPart::showSpellingPanel()
{
    SpellingPanel::of(m_view.window())->showFor(&m_view);
}

void SpellingPart::findNextMisspelling(std::function<void(std::optional<Range>)> done)
{
    if (!m_finder)
        m_finder = std::make_unique<SpellingFinder>(SpellChecker::shared());
    // Markdown is checked outside its fenced code, as its underlines are.
    const Document* document = m_view.document();
    const std::optional<QString> documentLanguage = document ? document->syntaxIdentifier() : std::nullopt;
    const bool markdown = documentLanguage && *documentLanguage == QLatin1String("markdown");
    // Three cases: Markdown passes its identifier even when it counts as prose, so that its code
    // can be left out; other text that is checked whole passes none; source text passes its
    // language.
    const std::optional<QString> language
        = markdown ? documentLanguage : coversWholeText() ? std::nullopt : documentLanguage;
    // Taken together with the text handed to the finder; the callback compares it with the count
    // at that time to learn whether the offsets it receives still fit.
    const quint64 edits = m_view.textStorage() ? m_view.textStorage()->editCount() : 0;
    QPointer<EditorTextView> view(&m_view);
    m_finder->find(m_view.string(), language, m_view.selectedRange().end(),
                   [view, edits, done = std::move(done)](std::optional<Range> word) {
                       if (!view)
                           return;
                       // The text changed while the worker read it: its
                       // answer may point anywhere.
                       if (view->textStorage() && view->textStorage()->editCount() != edits) {
                           // The new search reads the text, language and selection afresh, so it
                           // starts from where the selection ends now. `done` is handed on and is
                           // not called for the outdated answer.
                           view->spelling().findNextMisspelling(done);
                           return;
                       }
                       if (word) {
                           view->setSelectedRange(*word);
                           view->scrollRangeToVisible(*word);
                       }
                       if (done)
                           done(word);
                   });
}

bool SpellingPart::isFindingMisspelling() const
{
    return m_finder && m_finder->isSearching();
}

bool SpellingPart::coversWholeText() const
{
    // A view without a document, a path in the prose category and a document without a syntax
    // identifier are all checked whole. A known language narrows the check only when the path is
    // not prose.
    const Document* document = m_view.document();
    if (!document)
        return true;
    const std::optional<QString>& path = document->filePath();
    return AppSettings::category(path) == AppSettings::FontCategory::prose || !document->syntaxIdentifier();
}

QString SpellingPart::accessibleAttributes(int offset, Range* run) const
{
    // Words are looked for around the offset only, as far as spelling marks
    // a word again after an edit.
    const int length = int(m_view.string().size());
    constexpr int reach = SpellingUnderlines::marginCharacters;
    const Range around = Range::fromBounds(std::max(0, offset - reach), std::min(length, offset + reach));
    *run = around;
    // With underlines off there is nothing to report anywhere, so the run is the whole text and a
    // reader need not ask again piece by piece.
    if (!m_underlines->isEnabled()) {
        *run = Range(0, length);
        return QString();
    }
    // Each word that does not hold the offset trims the run from its side. With words at 10..15
    // and 20..26 and offset 17, the first moves the start to 15 and the second the end to 20,
    // giving 15..20 with no attributes.
    for (const Range& word : m_underlines->underlines(around)) {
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

void SpellingPart::announce(const QString& message)
{
    // Also silent when the view is itself the top-level window, that is, when it sits in no other
    // window.
    if (!Appearance::assistiveTechnologyActive() || m_view.window() == &m_view)
        return;
    Appearance::announce(&m_view, message);
}

// ---- The runs spelling looks at in source files

void SpellingPart::syntaxRunsDidChange(const QList<SyntaxToken>& tokens)
{
    m_underlines->syntaxRunsDidChange(tokens);
    const int length = m_view.textStorage() ? m_view.textStorage()->length() : 0;
    std::vector<RunList::Run> runs;
    for (const Range region : SpellingScope::regions(tokens)) {
        // A region reaching past the end of the stored text is dropped whole, which keeps every
        // run within the range given to replace below.
        if (region.end() <= length)
            runs.push_back(RunList::Run{region.loc, region.end(), spellingRunColour});
    }
    // Cleared first, so that tokens without comments or strings leave no old runs behind.
    m_runs.clear();
    if (!runs.empty())
        m_runs.replace(Range(0, length), runs);
}

void SpellingPart::syntaxMayHaveChanged()
{
    m_underlines->syntaxMayHaveChanged();
}

void SpellingPart::runsFollowEdit(const TextChange& change)
{
    if (m_runs.isEmpty())
        return;
    // Pieces are applied from last to first because oldLoc counts in the text before the change:
    // an edit further on leaves the earlier offsets valid, while the opposite order would shift
    // them.
    for (auto piece = change.pieces.rbegin(); piece != change.pieces.rend(); ++piece)
        m_runs.edit(piece->oldLoc, piece->oldLength, piece->newLength);
    // Text typed at the end of a run (a line comment being written, most
    // often) belongs to it until the colouring has seen it.
    for (const TextChange::Piece& piece : change.pieces) {
        // Nothing to join when the piece only removed text, or when it starts at 0 and has no
        // character before it.
        if (piece.newLength == 0 || piece.newLoc == 0)
            continue;
        std::vector<RunList::Run> before;
        m_runs.collect(Range(piece.newLoc - 1, 1), before);
        // Here offsets are those of the new text. With a run ending at 20 and one character typed
        // there, newLoc is 20, the run found at offset 19 ends at 20, and it is extended to 21.
        if (!before.empty() && before.back().end == piece.newLoc)
            m_runs.add(Range::fromBounds(before.back().start, piece.newRange().end()), spellingRunColour);
    }
}

bool SpellingPart::counts(Range word) const
{
    if (coversWholeText())
        return true;
    std::vector<RunList::Run> runs;
    m_runs.collect(Range(word.loc, word.len), runs);
    // One run has to hold the whole word: with a run 10..30, a word at 28..33 does not count.
    return std::any_of(runs.begin(), runs.end(),
                       [word](const RunList::Run& run) { return run.start <= word.loc && run.end >= word.end(); });
}

// ---- Correcting as typing ends a word

std::optional<QString> SpellingPart::guess(Range word) const
{
    // The cheap tests come first, so the checker is not asked about words that could not be
    // corrected anyway.
    if (!m_view.isEditable() || !counts(word))
        return std::nullopt;
    SpellChecker& checker = SpellChecker::shared();
    const QStringView spelled = QStringView(m_view.string()).mid(word.loc, word.len);
    if (checker.isCorrect(spelled))
        return std::nullopt;
    const QStringList guesses = checker.guesses(spelled);
    // A first guess equal to the word would be a replacement that changes nothing, so it counts as
    // no guess.
    if (guesses.isEmpty() || guesses.first() == spelled)
        return std::nullopt;
    return guesses.first();
}

bool SpellingPart::isTypingAt(int position) const
{
    return m_underlines->isTypingAt(position);
}

// ---- Following the view

void SpellingPart::drawOverText(QPainter* painter, const QRectF& rect)
{
    m_underlines->draw(painter, rect);
}

void SpellingPart::editFollowed(const TextChange& change)
{
    // The kept runs are moved before the underlines hear of the change, so anything that reads
    // runs() from there on sees offsets of the new text.
    runsFollowEdit(change);
    m_underlines->textDidChange(change);
}

void SpellingPart::caretsSettled(bool afterEdits)
{
    if (afterEdits)
        m_underlines->editsFollowed();
    else
        m_underlines->caretsMoved();
}

bool SpellingPart::respondsTo(const QString& action) const
{
    return action == ActionName::checkSpelling || action == ActionName::showSpellingPanel;
}

bool SpellingPart::perform(const QString& action)
{
    // An action that is not one of the two returns false, matching respondsTo; a new action has to
    // be added to both.
    if (action == ActionName::checkSpelling)
        checkSpelling();
    else if (action == ActionName::showSpellingPanel)
        showSpellingPanel();
    else
        return false;
    return true;
}

} // namespace morwick
