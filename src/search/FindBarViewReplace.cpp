// The find bar's replace row: replacing the current match, or every match
// as one undoable change. In regular-expression mode the replacement field
// is a template ("$1", "\$") expanded per match; otherwise it is inserted as
// typed. Matches found before the text was last edited are refreshed first.

#include "search/FindBarView.h"

#include "core/Document.h"
#include "core/DocumentTextView.h"
#include "platform/Appearance.h"
#include "textmodel/TextStorage.h"
#include "search/FindToggleButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <limits>

namespace morwick {

namespace {

bool needsExpansion(const QString& replacementTemplate)
{
    return replacementTemplate.contains(QLatin1Char('$')) || replacementTemplate.contains(QLatin1Char('\\'));
}

} // namespace

// Whether the matches still describe the text: nothing was edited since
// they were found (counting edits costs nothing per replacement, where a
// fresh search would cost the whole text).
bool FindBarView::matchesAreCurrent() const
{
    if (!m_textView)
        return false;
    if (!currentQuery())
        return m_matches.empty();
    return !m_search.isRunning() && m_searchedEditCount == textEditCount();
}

void FindBarView::replaceCurrent()
{
    flushPendingSearch();
    if (deferWhileSearching(&FindBarView::replaceCurrent))
        return;
    TextView* view = m_textView;
    if (!view || m_currentIndex < 0 || m_currentIndex >= int(m_matches.size()))
        return;
    if (!matchesAreCurrent()) {
        runSearch(false);
        return;
    }
    const std::optional<SearchQuery> query = currentQuery();
    if (!query)
        return;
    const Range range = m_matches[size_t(m_currentIndex)];
    const QString replacementTemplate = m_replaceField->text();
    std::optional<QString> text = replacementTemplate;
    if (m_regexButton->isChecked() && needsExpansion(replacementTemplate))
        text = query->replacement(view->string(), range, replacementTemplate);
    if (!text) {
        runSearch(false);
        return;
    }
    const Range after(range.loc + int(text->size()), 0);
    if (!view->replaceText(range, *text, QString(), after))
        return;
    runSearch(true);
}

void FindBarView::replaceAll()
{
    flushPendingSearch();
    if (deferWhileSearching(&FindBarView::replaceAll))
        return;
    TextView* view = m_textView;
    if (!view || !view->textStorage() || m_matches.empty())
        return;
    if (!matchesAreCurrent()) {
        runSearch(false);
        if (deferWhileSearching(&FindBarView::replaceAll) || m_matches.empty())
            return;
    }
    const std::optional<SearchQuery> query = currentQuery();
    if (!query || !view->isEditable())
        return;
    const QString replacementTemplate = m_replaceField->text();
    if (!m_regexButton->isChecked() || !needsExpansion(replacementTemplate)) {
        QList<Document::Replacement> replacements;
        replacements.reserve(qsizetype(m_matches.size()));
        for (const Range& range : m_matches)
            replacements.append({range, replacementTemplate});
        applyReplacements(replacements);
        return;
    }
    // The expansions need the expression's groups of every match: found in
    // one more pass over the text, on the search thread for a long text.
    const QString text = view->string();
    constexpr qsizetype unlimited = std::numeric_limits<int>::max();
    if (text.size() <= InlineSearchLimit) {
        applyReplacements(query->replacements(text, replacementTemplate, unlimited));
        return;
    }
    const quint64 edits = textEditCount();
    const QString pattern = m_searchField->text();
    const bool matchesCase = m_caseButton->isChecked();
    const bool wholeWord = m_wordButton->isChecked();
    QPointer<FindBarView> self(this);
    m_search.run([self, text, pattern, matchesCase, wholeWord, replacementTemplate,
                  edits](const std::atomic<bool>& stop) -> BackgroundSearch::Continuation {
        const SearchQuery query(pattern, matchesCase, wholeWord, true);
        auto replacements = std::make_shared<QList<Document::Replacement>>(
            query.replacements(text, replacementTemplate, unlimited, &stop));
        return [self, replacements, edits] {
            if (!self)
                return;
            if (self->textEditCount() != edits)
                self->runSearch(false);
            else
                self->applyReplacements(*replacements);
        };
    });
}

// One pass over the storage and one undo step for every replacement.
void FindBarView::applyReplacements(const QList<Document::Replacement>& replacements)
{
    TextView* view = m_textView;
    if (!view || replacements.isEmpty() || !view->isEditable())
        return;
    auto* documentView = dynamic_cast<DocumentTextView*>(view);
    Document* document = documentView ? documentView->document() : nullptr;
    if (document) {
        if (!document->applyReplacements(replacements, QString()))
            return;
        view->didChangeText();
    } else {
        QList<TextEdit> edits;
        edits.reserve(replacements.size());
        for (const Document::Replacement& r : replacements)
            edits.append(TextEdit{r.range, r.text});
        if (!view->replaceTexts(edits, QString()))
            return;
    }
    // Replacing every match ends editing at many carets: the first one stays.
    if (view->carets().size() >= 2)
        view->setCarets(view->carets().collapsed());
    runSearch(false);
    // A click on a button that takes no focus can leave it on a container,
    // which takes no keys: the editor takes it back, and the next key lands
    // in the text. A field or a button that has it keeps it.
    if (QWidget* focused = QApplication::focusWidget(); focused && focused != view && focused->window() == view->window()
        && !qobject_cast<QLineEdit*>(focused) && !qobject_cast<QAbstractButton*>(focused))
        view->setFocus(Qt::OtherFocusReason);
    const qsizetype count = replacements.size();
    Appearance::announce(this, QStringLiteral("Replaced %1 %2").arg(count).arg(count == 1 ? QStringLiteral("match")
                                                                                          : QStringLiteral("matches")));
}

} // namespace morwick
