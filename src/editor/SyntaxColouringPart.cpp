#include "editor/SyntaxColouringPart.h"

#include "colouring/SyntaxHighlighter.h"
#include "core/AppSettings.h"
#include "core/Document.h"
#include "core/Theme.h"
#include "editor/ColourRepaint.h"
#include "editor/EditorTextView.h"
#include "editor/SpellingPart.h"
#include "syntax/BackgroundHighlighter.h"
#include "syntax/ColouringExtent.h"
#include "textmodel/RunList.h"
#include "textmodel/TextStorage.h"
#include "textview/LayoutManager.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <iterator>

namespace morwick {

namespace {

const DynamicColor& syntaxColor(SyntaxKind kind)
{
    switch (kind) {
    case SyntaxKind::keyword:
        return Theme::Syntax::keyword();
    case SyntaxKind::string:
        return Theme::Syntax::string();
    case SyntaxKind::comment:
        return Theme::Syntax::comment();
    case SyntaxKind::number:
        return Theme::Syntax::number();
    case SyntaxKind::type:
        return Theme::Syntax::type();
    case SyntaxKind::attribute:
        return Theme::Syntax::attribute();
    }
    return Theme::Syntax::keyword();
}

} // namespace

SyntaxColouringPart::SyntaxColouringPart(EditorTextView& view, SpellingPart& spelling, const OneShotTimers& timers)
    : m_view(view), m_spelling(spelling)
{
    useTimers(timers);
}

SyntaxColouringPart::~SyntaxColouringPart()
{
    m_pending->stop();
    // A pass still colouring this view's text would only be thrown away.
    BackgroundHighlighter::forget(&m_view);
}

void SyntaxColouringPart::useTimers(const OneShotTimers& timers)
{
    const bool pending = m_pending && m_pending->isActive();
    m_pending = timers();
    m_pending->onTimeout = [this] { apply(); };
    if (pending)
        m_pending->start(delayMilliseconds);
}

std::optional<QString> SyntaxColouringPart::language() const
{
    const Document* document = m_view.document();
    if (!AppSettings::syntaxHighlighting() || !document)
        return std::nullopt;
    return document->syntaxIdentifier();
}

void SyntaxColouringPart::setNeeded()
{
    // Restarting the timer cancels the pass it was waiting to run.
    m_pending->start(delayMilliseconds);
}

void SyntaxColouringPart::editFollowed(const TextChange& change)
{
    // The end of the colours moves with the text (a whole coloured text
    // stays whole); a text replaced as a whole has no colours yet.
    if (const TextStorage* storage = m_view.textStorage(); storage && !change.isEmpty()) {
        const int length = storage->length();
        const int oldLength = length - change.changeInLength();
        const TextChange::Piece& first = change.pieces.front();
        if (first.oldLoc == 0 && first.oldLength == oldLength)
            m_colouredEnd = 0;
        else if (m_colouredEnd >= oldLength)
            m_colouredEnd = length;
        else
            m_colouredEnd = std::min(change.map(m_colouredEnd), length);
    }
    // The colouring program is kept while coloured texts are edited.
    if (m_isColoured)
        BackgroundHighlighter::stillEditing();
    setNeeded();
}

void SyntaxColouringPart::apply()
{
    if (!m_view.layoutManager())
        return;
    m_spelling.syntaxMayHaveChanged();
    const quint64 request = ++m_request;
    const std::optional<QString> language = this->language();
    // A text the highlighter would refuse is not handed to it either: the
    // snapshot would make the next keystroke copy the whole text.
    if (!language || m_view.string().size() > SyntaxHighlighter::maximumLength) {
        m_stopsShort = false;
        m_colouredEnd = 0;
        // The colouring the worker remembers for this view is of no more use.
        BackgroundHighlighter::forget(&m_view);
        paint({});
        return;
    }
    if (!m_view.isVisible()) {
        // A view not on screen yet is coloured once its pane has placed it:
        // at once when it is shown then, or else (a background tab) when it
        // is first shown. Requests of one turn are one.
        m_whenShown = false;
        if (m_turnPosted)
            return;
        m_turnPosted = true;
        QPointer<EditorTextView> view(&m_view);
        QTimer::singleShot(0, view, [view] {
            if (!view)
                return;
            SyntaxColouringPart& self = view->colouring();
            self.m_turnPosted = false;
            const std::optional<QString> language = self.language();
            if (!language || view->string().size() > SyntaxHighlighter::maximumLength)
                return;
            if (self.m_onlyWhenShown && !view->isVisible()) {
                self.m_whenShown = true;
                return;
            }
            self.request(self.m_request, *language);
        });
        return;
    }
    this->request(request, *language);
}

void SyntaxColouringPart::viewShown()
{
    if (m_whenShown) {
        m_whenShown = false;
        apply();
    }
}

void SyntaxColouringPart::request(quint64 request, const QString& language, std::optional<int> wanted)
{
    // The text is tokenised on the highlighter's worker thread; the runs are
    // painted only if this is still the latest request and the text has not
    // changed since. Only as much of the text is read as the window shows
    // and a little beyond: the rest is coloured as the window nears it.
    const QString& text = m_view.string();
    if (!wanted) {
        const Range shown = shownCharacters();
        wanted = ColouringExtent::wantedEnd(shown.end(), shown.len, m_colouredEnd);
    }
    const ColouringExtent::Pass pass = ColouringExtent::pass(text, *wanted);
    m_requestedEnd = pass.keptEnd;
    m_stopsShort = !pass.coversWholeText(int(text.size()));
    // Colours computed from an older text (the storage's edit count moved
    // on) are dropped.
    const quint64 generation = m_view.textStorage() ? m_view.textStorage()->editCount() : 0;
    QPointer<EditorTextView> view(&m_view);
    BackgroundHighlighter::shared().highlight(
        &m_view, text, language,
        [view, request, generation] {
            return view && view->colouring().m_request == request && view->textStorage()
                && view->textStorage()->editCount() == generation;
        },
        [view, keptEnd = pass.keptEnd](QList<SyntaxToken> tokens) {
            if (!view)
                return;
            view->colouring().m_colouredEnd = keptEnd;
            view->colouring().m_toldProblem.clear();
            view->colouring().paint(tokens);
        },
        pass,
        [view](const BackgroundHighlighter::Failure& failure) {
            if (view)
                view->colouring().failed(failure);
        });
}

void SyntaxColouringPart::failed(const BackgroundHighlighter::Failure& failure)
{
    const Document* document = m_view.document();
    const QString name = document ? document->displayName() : QString();
    switch (failure.kind) {
    case BackgroundHighlighter::Failure::Kind::tooSlow:
    case BackgroundHighlighter::Failure::Kind::tooBig:
        // The text is shown without colours, and colouring it further as
        // the window nears its end would fail alike.
        m_colouredEnd = 0;
        m_stopsShort = false;
        paint({});
        tell(failure.kind == BackgroundHighlighter::Failure::Kind::tooSlow
                 ? QStringLiteral("“%1” is shown without colours: colouring it took too long.").arg(name)
                 : QStringLiteral("“%1” is shown without colours: colouring it needed too much memory.").arg(name));
        break;
    case BackgroundHighlighter::Failure::Kind::unavailable:
        // The colours shown stay; the pass is tried again later.
        tell(QStringLiteral("Syntax colours may be missing or out of date: the colouring program %1.")
                 .arg(failure.problem));
        break;
    }
}

void SyntaxColouringPart::tell(const QString& problem)
{
    if (problem == m_toldProblem)
        return;
    m_toldProblem = problem;
    if (const auto onProblem = m_view.onColouringProblem)
        onProblem(problem);
}

Range SyntaxColouringPart::shownCharacters() const
{
    LayoutManager* layout = m_view.layoutManager();
    const QRectF visible = m_view.visibleRect();
    if (!layout || visible.isEmpty())
        return Range(0, 0);
    return layout->characterRange(visible);
}

void SyntaxColouringPart::drawOverText(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(painter);
    Q_UNUSED(rect);
    // An edit's re-colouring, or one waiting for the view to be placed,
    // covers what is shown when it runs.
    if (!m_stopsShort || m_pending->isActive() || m_turnPosted || m_whenShown)
        return;
    const Range shown = shownCharacters();
    const int known = std::max(m_colouredEnd, m_requestedEnd);
    if (!ColouringExtent::needsMore(shown.end(), shown.len, known))
        return;
    const std::optional<QString> language = this->language();
    if (!language)
        return;
    request(++m_request, *language, ColouringExtent::extendedEnd(shown.end(), shown.len, known));
}

void SyntaxColouringPart::paint(const QList<SyntaxToken>& tokens)
{
    LayoutManager* layout = m_view.layoutManager();
    if (!layout)
        return;
    const int length = m_view.textStorage() ? m_view.textStorage()->length() : 0;
    m_spelling.syntaxRunsDidChange(tokens);
    if (!m_isColoured && tokens.isEmpty())
        return;
    std::vector<RunList::Run> fresh;
    fresh.reserve(size_t(tokens.size()));
    // The colour of each kind, looked up once for the whole list.
    constexpr SyntaxKind kinds[] = {SyntaxKind::keyword, SyntaxKind::string, SyntaxKind::comment,
                                    SyntaxKind::number,  SyntaxKind::type,   SyntaxKind::attribute};
    std::array<QRgb, std::size(kinds)> colours{};
    for (const SyntaxKind kind : kinds)
        colours[size_t(kind)] = syntaxColor(kind).current().rgba();
    for (const SyntaxToken& token : tokens) {
        if (token.end() > length || token.length <= 0 || size_t(token.kind) >= colours.size())
            continue;
        fresh.push_back(RunList::Run{int(token.location), int(token.end()), colours[size_t(token.kind)]});
    }
    // Only where the new runs differ from those on screen (moved with the
    // edits since) is anything painted again.
    std::vector<RunList::Run> onScreen;
    layout->collectTemporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, Range(0, length), onScreen);
    const Range span = ColourRepaint::span(onScreen, fresh);
    if (span.len > 0) {
        const auto first = std::lower_bound(fresh.begin(), fresh.end(), span.loc,
                                            [](const RunList::Run& run, int at) { return run.end <= at; });
        std::vector<RunList::Run> inside;
        for (auto it = first; it != fresh.end() && it->start < span.end(); ++it)
            inside.push_back(RunList::Run{std::max(it->start, span.loc), std::min(it->end, span.end()), it->color});
        layout->replaceTemporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, span, inside);
    }
    m_isColoured = !fresh.empty();
    Q_EMIT m_view.syntaxHighlightingApplied();
}

} // namespace morwick
