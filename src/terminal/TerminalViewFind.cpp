// The terminal view's find interface and its answers to the responder walk.

#include "terminal/TerminalView.h"

#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"
#include "terminal/TerminalFindBar.h"

#include <QLineEdit>
#include <QPainter>

namespace morwick {

namespace {

// The other matches while the find interface is shown; the current one is
// the selection.
const QColor matchFill(255, 196, 0, 96);

} // namespace

// Null gives false, so a caller can pass the focus widget without checking it first.
bool TerminalView::isTerminalView(const QObject* responder)
{
    return qobject_cast<const TerminalView*>(responder) != nullptr;
}

bool TerminalView::respondsTo(const QString& action) const
{
    return action == ActionName::performFindAction;
}

void TerminalView::perform(const QString& action, QObject* sender)
{
    if (action != ActionName::performFindAction)
        return;
    // The menu item's tag carries the find action, so a sender that is not a menu item does
    // nothing.
    if (const auto* item = qobject_cast<MenuItem*>(sender))
        performFindAction(item->tag());
}

// Searching by selection needs selected text; the other find actions stay enabled even without a
// search text, since performFindAction() then opens the find bar.
bool TerminalView::validate(MenuItem* item)
{
    if (!item || item->actionName() != ActionName::performFindAction)
        return false;
    switch (item->tag()) {
    case showFindInterface:
    case nextMatch:
    case previousMatch:
        return true;
    case setSearchString:
        return !selectedText().isEmpty();
    default:
        return false;
    }
}

bool TerminalView::performFindAction(int action)
{
    switch (action) {
    case showFindInterface:
        showFindBar();
        return true;
    case nextMatch:
    case previousMatch:
        if (m_findText.isEmpty())
            showFindBar();
        else
            stepMatch(action == previousMatch);
        return true;
    case setSearchString: {
        // A selection that yields no search string leaves the old search as it was. The result is
        // still true, because the action itself is known.
        const std::optional<QString> text = TerminalFind::searchStringFromSelection(selectedText());
        if (!text)
            return true;
        m_findText = *text;
        // The old match belongs to the old text. With it gone, the next step starts from the
        // visible rows; nothing is selected or scrolled here.
        m_currentMatch.reset();
        if (m_findBar)
            m_findBar->setSearchText(*text);
        updateFindCount(findMatches());
        update();
        return true;
    }
    default:
        return false;
    }
}

TerminalFindBar* TerminalView::findBar() const
{
    return m_findBar.data();
}

bool TerminalView::isFindBarShown() const
{
    // The bar pointer becomes null if the bar is destroyed. A bar inside a hidden window also
    // counts as not shown.
    return m_findBar && m_findBar->isVisible();
}

// Searches row by row, so a match never spans two rows, and returns the matches from the oldest
// row down. Every call walks the whole scrollback, and line numbers count from the first stored
// line, so they stay valid when older rows are dropped.
std::vector<TerminalFind::Match> TerminalView::findMatches() const
{
    std::vector<TerminalFind::Match> matches;
    if (m_findText.isEmpty())
        return matches;
    const qint64 first = firstStoredLine();
    const qint64 end = first + lineCount();
    for (qint64 line = first; line < end; ++line) {
        const std::vector<TerminalFind::Match> row = TerminalFind::matchesInRow(lineAt(line), line, m_findText);
        matches.insert(matches.end(), row.begin(), row.end());
    }
    return matches;
}

void TerminalView::showFindBar()
{
    // The bar is made once and then reused; its callbacks capture this view, which is its parent.
    if (!m_findBar) {
        m_findBar = new TerminalFindBar(this);
        m_findBar->onTextChange = [this](const QString& text) { findTextChanged(text); };
        m_findBar->onNext = [this] { stepMatch(false); };
        m_findBar->onPrevious = [this] { stepMatch(true); };
        m_findBar->onDismiss = [this] { hideFindBar(); };
    }
    m_findBar->setSearchText(m_findText);
    m_findBar->placeInParent();
    m_findBar->show();
    m_findBar->raise();
    m_findBar->searchField()->setFocus(Qt::OtherFocusReason);
    m_findBar->searchField()->selectAll();
    updateFindCount(findMatches());
    update();
}

void TerminalView::hideFindBar()
{
    if (!m_findBar)
        return;
    // The search text and current match are kept, so next and previous go on from there with the
    // bar closed. The other matches are no longer painted, as paintMatches() checks that the bar
    // is shown.
    m_findBar->hide();
    setFocus(Qt::OtherFocusReason);
    update();
}

void TerminalView::findTextChanged(const QString& text)
{
    m_findText = text;
    // Must come before stepMatch(), which would otherwise continue from the old text's match.
    m_currentMatch.reset();
    // Typing finds the first match from the top of what is shown.
    if (!text.isEmpty()) {
        stepMatch(false);
        return;
    }
    updateFindCount({});
    update();
}

void TerminalView::stepMatch(bool backwards)
{
    const std::vector<TerminalFind::Match> matches = findMatches();
    std::optional<Point> from = m_currentMatch ? std::optional<Point>(m_currentMatch->start) : std::nullopt;
    if (!from)
        from = backwards ? Point{firstVisibleLine() + rows(), 0} : Point{firstVisibleLine(), -1};
    const std::optional<std::size_t> index = TerminalFind::step(matches, *from, backwards);
    if (index) {
        const TerminalFind::Match& match = matches[*index];
        m_currentMatch = match;
        m_anchor = match.start;
        // The match becomes the selection, with the extent one past its last column: a match of 4
        // columns at column 3 selects from 3 to 7. When nothing is found, the previous selection
        // stays.
        m_extent = Point{match.start.line, match.start.column + match.columns};
        revealLine(match.start.line);
    } else {
        m_currentMatch.reset();
    }
    updateFindCount(matches);
    update();
}

void TerminalView::updateFindCount(const std::vector<TerminalFind::Match>& matches)
{
    if (!m_findBar)
        return;
    int current = -1;
    if (m_currentMatch) {
        // The current match is looked up by value, since it may no longer be among the matches,
        // for instance after its row left the scrollback. The index is then -1, as it is without a
        // current match.
        const auto it = std::find(matches.begin(), matches.end(), *m_currentMatch);
        if (it != matches.end())
            current = int(it - matches.begin());
    }
    m_findBar->setCount(current, int(matches.size()));
}

void TerminalView::revealLine(qint64 line)
{
    const qint64 first = firstVisibleLine();
    if (line >= first && line < first + rows())
        return;
    const qint64 stored = qint64(m_screen->scrollback().size());
    const qint64 wantedFirst = std::clamp(line - rows() / 2, firstStoredLine(), firstStoredLine() + stored);
    m_scrollOffset = int(std::clamp(stored - (wantedFirst - firstStoredLine()), qint64(0), stored));
}

void TerminalView::paintMatches(QPainter& painter, const TerminalLine& line, double y, qint64 lineIndex) const
{
    if (m_findText.isEmpty() || !isFindBarShown())
        return;
    // Matches are found again for each painted row, so the marks follow output that changed since
    // the last search. `lineIndex` must count over everything shown, or the comparison with the
    // current match fails.
    for (const TerminalFind::Match& match : TerminalFind::matchesInRow(line, lineIndex, m_findText)) {
        if (m_currentMatch && match == *m_currentMatch)
            continue;
        painter.fillRect(QRectF(gridInset + match.start.column * m_cellSize.width(), y,
                             match.columns * m_cellSize.width(), m_cellSize.height()),
            matchFill);
    }
}

} // namespace morwick
