/*
 * Guesses how a text is indented and rewrites its leading whitespace in another style. Both jobs
 * step through the text line by line and measure each indentation in columns, with tabs expanded.
 * detected() has its own loop because unindented lines matter to it too, while conversionEdits()
 * and needsConversion() share forEachIndentedLine() and so agree on which lines count. Nothing is
 * kept between calls.
 */
#include "core/IndentationStyle.h"

#include "core/AppSettings.h"
#include "core/LineIndex.h"
#include "core/SyntaxLanguage.h"

#include <algorithm>

namespace morwick {

namespace {

// Columns are what the eye sees, characters what the text holds: with a tab width of 4, two spaces
// and a tab are 4 columns but 3 characters.
struct Measure {
    int columns = 0;
    int characters = 0;
};

// The leading tabs and spaces of the line at `start`, before `contentsEnd`;
// a tab moves to the next multiple of `tabWidth`.
Measure measureIndentation(QStringView text, int start, int contentsEnd, int tabWidth)
{
    // A width of 0 would divide by zero in the remainder below.
    const int w = std::max(1, tabWidth);
    Measure m;
    for (int i = start; i < contentsEnd; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ')
            m.columns += 1;
        else if (c == u'\t')
            m.columns += w - m.columns % w;
        else
            break;
        ++m.characters;
    }
    return m;
}

// The end of the line starting at `start`: just past its terminator (CR LF
// counts as one), or the text's length.
int lineEnd(QStringView text, int contentsEnd)
{
    const int length = int(text.size());
    // The last line has no terminator to step over.
    if (contentsEnd >= length)
        return length;
    if (text[contentsEnd] == u'\r' && contentsEnd + 1 < length && text[contentsEnd + 1] == u'\n')
        return contentsEnd + 2;
    return contentsEnd + 1;
}

} // namespace

IndentationStyle IndentationStyle::defaultStyle()
{
    return IndentationStyle{AppSettings::indentUsingTabs(), AppSettings::tabWidth()};
}

IndentationStyle IndentationStyle::detected(QStringView text, const IndentationStyle& fallback)
{
    // The limit is checked after a line has been measured, so the line that crosses it still
    // counts in full.
    const int limit = std::min(int(text.size()), detectionCharacterLimit);
    int tabLines = 0;
    int spaceLines = 0;
    std::optional<int> smallestSpaceIndent;
    std::optional<int> previous;
    std::map<int, int> steps;

    int position = 0;
    int lines = 0;
    while (!text.isEmpty()) {
        const int contentsEnd = int(LineIndex::contentsEnd(position, text));
        // Moves on by at least one unit, so the loop ends whatever the line end is.
        const int next = std::max(position + 1, lineEnd(text, contentsEnd));
        const Measure m = measureIndentation(text, position, contentsEnd, fallback.width);
        ++lines;

        // Whitespace up to the line's end, or an empty line. The test must come before the next
        // one, which reads the character after the whitespace.
        const bool blank = m.characters == contentsEnd - position;
        // Lines of a block comment often start with a space and "*"; counted, they would pass for
        // an indentation of 1.
        const bool commentContinuation = !blank && text[position + m.characters] == u'*';
        if (!blank && !commentContinuation) {
            if (text[position] == u'\t') {
                ++tabLines;
                // No step is measured across a tab-indented line.
                previous.reset();
            } else {
                // An unindented line counts for neither side, but it still takes part in the
                // steps.
                if (text[position] == u' ') {
                    ++spaceLines;
                    smallestSpaceIndent = smallestSpaceIndent ? std::min(*smallestSpaceIndent, m.columns) : m.columns;
                }
                if (previous) {
                    // Going in and coming back out both count: indentations 0, 4, 8, 0 give the
                    // steps 4, 4 and 8, so 4 is recorded twice and 8 once. Differences above 8 are
                    // left out.
                    const int d = std::abs(m.columns - *previous);
                    if (d >= 1 && d <= 8)
                        ++steps[d];
                }
                previous = m.columns;
            }
        }
        if (next >= limit || lines >= detectionLineLimit)
            break;
        position = next;
    }

    IndentationStyle result;
    // A tie, which includes a text with no indented line at all, goes to the fallback.
    result.usesTabs = tabLines > spaceLines ? true : tabLines < spaceLines ? false : fallback.usesTabs;
    if (result.usesTabs) {
        // Tabs do not tell how wide they are meant to be.
        result.width = fallback.width;
    } else if (const std::optional<int> step = detectedWidth(steps)) {
        result.width = std::clamp(*step, 1, 8);
    } else if (smallestSpaceIndent) {
        // Reached when no step was recorded, for example when every line is indented by the same 4
        // spaces, which gives 4.
        result.width = std::clamp(*smallestSpaceIndent, 1, 8);
    } else {
        result.width = fallback.width;
    }
    return result;
}

std::optional<int> IndentationStyle::detectedWidth(const std::map<int, int>& stepCounts)
{
    // Steps of 1 count only when there is nothing else: nine steps of 1, three of 2 and three of 4
    // give 2, but a histogram holding only 1 gives 1.
    std::map<int, int> kept;
    for (const auto& [step, count] : stepCounts) {
        if (step >= 2)
            kept.emplace(step, count);
    }
    if (kept.empty())
        kept = stepCounts;
    std::optional<int> best;
    int bestCount = 0;
    // Ascending steps: among equal counts the smallest step stays.
    for (const auto& [step, count] : kept) {
        if (!best || count > bestCount) {
            best = step;
            bestCount = count;
        }
    }
    return best;
}

std::optional<bool> IndentationStyle::override(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    // A path without a known language compares unequal to both names and falls through.
    const std::optional<QString> language = SyntaxLanguage::identifier(path);
    if (language == QStringLiteral("makefile") || language == QStringLiteral("go"))
        return true;
    return std::nullopt;
}

QString IndentationStyle::indent(int column) const
{
    const int c = std::max(0, column);
    if (!usesTabs)
        return QString(c, u' ');
    const int w = std::max(1, width);
    // As many tabs as fit, then spaces: column 10 with a width of 4 is two tabs and two spaces.
    return QString(c / w, u'\t') + QString(c % w, u' ');
}

void IndentationStyle::forEachIndentedLine(QStringView text, int sourceWidth,
                                           const std::function<Walk(int, int, int)>& body)
{
    int position = 0;
    while (position < int(text.size())) {
        const int contentsEnd = int(LineIndex::contentsEnd(position, text));
        const int next = std::max(position + 1, lineEnd(text, contentsEnd));
        const Measure m = measureIndentation(text, position, contentsEnd, sourceWidth);
        // Lines holding nothing but whitespace are left alone, as are those that start at column
        // 0.
        if (m.characters > 0 && m.characters < contentsEnd - position) {
            if (body(position, m.characters, m.columns) == Walk::stop)
                return;
        }
        position = next;
    }
}

// `sourceWidth` says how wide the text's present tabs are, and the target's own width matters only
// for the new whitespace. A line with one tab, measured at 4 and converted to spaces, becomes an
// edit that replaces 1 unit with 4 spaces. Locations refer to the unedited text, so the walk needs
// no correction for earlier edits.
QList<IndentEdit> IndentationStyle::conversionEdits(QStringView text, const IndentationStyle& target,
                                                     int sourceWidth)
{
    QList<IndentEdit> edits;
    forEachIndentedLine(text, sourceWidth, [&](int start, int length, int column) {
        const QString wanted = target.indent(column);
        if (text.mid(start, length) != wanted)
            edits.append(IndentEdit{start, length, wanted});
        return Walk::proceed;
    });
    return edits;
}

bool IndentationStyle::needsConversion(QStringView text, const IndentationStyle& target, int sourceWidth)
{
    bool needed = false;
    forEachIndentedLine(text, sourceWidth, [&](int start, int length, int column) {
        // Overwritten at each line, but the walk stops at the first true, so the last value is the
        // answer.
        needed = text.mid(start, length) != target.indent(column);
        return needed ? Walk::stop : Walk::proceed;
    });
    return needed;
}

} // namespace morwick
