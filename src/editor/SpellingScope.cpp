#include "editor/SpellingScope.h"

#include "core/SpellingWords.h"
#include "editor/TextLines.h"
#include "platform/SpellChecker.h"
#include "base/LineTerminator.h"

#include <QHash>
#include <QString>

#include <algorithm>

namespace morwick::SpellingScope {

namespace {

// How much text one slice of a search reads before it looks at the cancel
// flag again: a few thousand words.
constexpr int sliceLength = 16384;

// How far back the word before a caret is looked for; a longer run of
// letters is no word anyone typed.
constexpr int longestTypedWord = 128;

bool isWordCharacter(QChar c)
{
    return c.isLetter() || c.isMark() || c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char('\'')
        || c == QChar(0x2019);
}

// One walk over a text: the answers of the checker are kept, since a text
// uses the same words again and again.
class Walk {
public:
    Walk(QStringView text, SpellChecker& checker, const std::atomic<bool>* cancelled)
        : m_text(text), m_checker(checker), m_cancelled(cancelled)
    {
    }

    bool isCancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    // The first misspelled word of the regions' parts inside `span`.
    std::optional<Range> first(const QList<Range>& regions, Range span)
    {
        for (const Range region : regions) {
            if (region.end() <= span.loc)
                continue;
            if (region.loc >= span.end())
                break;
            const Range part = region.intersection(span);
            int at = part.loc;
            while (at < part.end()) {
                if (isCancelled())
                    return std::nullopt;
                const int end = std::min(part.end(), boundary(m_text, std::min(part.end(), at + sliceLength)));
                const QList<Range> words = SpellingWords::words(m_text, Range::fromBounds(at, end));
                for (const Range word : words) {
                    if (!isCorrect(word))
                        return word;
                }
                at = end;
            }
        }
        return std::nullopt;
    }

private:
    bool isCorrect(Range word)
    {
        const QString spelled = m_text.mid(word.loc, word.len).toString();
        const auto known = m_known.constFind(spelled);
        if (known != m_known.constEnd())
            return *known;
        const bool correct = m_checker.isCorrect(spelled);
        m_known.insert(spelled, correct);
        return correct;
    }

    QStringView m_text;
    SpellChecker& m_checker;
    const std::atomic<bool>* m_cancelled;
    QHash<QString, bool> m_known;
};

} // namespace

bool counts(SyntaxKind kind)
{
    return kind == SyntaxKind::comment || kind == SyntaxKind::string;
}

QList<Range> regions(const QList<SyntaxToken>& tokens)
{
    QList<Range> result;
    for (const SyntaxToken& token : tokens) {
        if (!counts(token.kind))
            continue;
        const Range run(int(token.location), int(token.length));
        if (!result.isEmpty() && result.last().end() == run.loc)
            result.last().len += run.len;
        else
            result.append(run);
    }
    return result;
}

int boundary(QStringView text, int offset)
{
    const int size = int(text.size());
    int at = std::clamp(offset, 0, size);
    while (at > 0 && at < size && isWordCharacter(text[at - 1]) && isWordCharacter(text[at]))
        ++at;
    return at;
}

std::optional<Range> nextMisspelling(QStringView text, const QList<Range>& regions, int from, SpellChecker& checker,
                                     const std::atomic<bool>* cancelled)
{
    const int split = boundary(text, from);
    Walk walk(text, checker, cancelled);
    if (const std::optional<Range> after = walk.first(regions, Range::fromBounds(split, int(text.size()))))
        return after;
    if (walk.isCancelled())
        return std::nullopt;
    return walk.first(regions, Range(0, split));
}

bool endsWord(QChar c)
{
    if (c.isSpace())
        return true;
    static const QString closers = QStringLiteral(".,;:!?)]}\"\u201D\u00BB\u2026");
    return closers.contains(c);
}

std::optional<Range> wordEndingAt(QStringView text, int caret)
{
    if (caret <= 0 || caret > text.size())
        return std::nullopt;
    int start = caret;
    while (start > 0 && caret - start < longestTypedWord && isWordCharacter(text[start - 1]))
        --start;
    if (start == caret)
        return std::nullopt;
    const QList<Range> words = SpellingWords::words(text, Range::fromBounds(start, caret));
    if (words.isEmpty() || words.last().end() != caret)
        return std::nullopt;
    return words.last();
}

QList<CodeFences::Line> fenceLines(QStringView text)
{
    QList<CodeFences::Line> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start <= n) {
        qsizetype end = start;
        while (end < n && !isLineTerminator(text[end].unicode()))
            ++end;
        if (end - start >= 3) {
            if (const auto fence = CodeFences::fence(text.mid(start, end - start)))
                lines.append(CodeFences::Line{Range::fromBounds(int(start), int(end)), *fence});
        }
        if (end >= n)
            break;
        start = end + (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1);
    }
    return lines;
}

QList<Range> outsideFences(QStringView text)
{
    const int length = int(text.size());
    QList<Range> parts;
    int at = 0;
    for (const Range block : CodeFences::blocks(fenceLines(text), length)) {
        if (block.loc > at)
            parts.append(Range::fromBounds(at, block.loc));
        at = std::max(at, block.end());
    }
    if (at < length)
        parts.append(Range::fromBounds(at, length));
    return parts;
}

} // namespace morwick::SpellingScope
