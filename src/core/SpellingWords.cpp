/*
 * Finds the runs of a text worth asking a dictionary about, and returns those the checker rejects.
 * words() scans once from left to right, cuts out runs and drops a run for its own characters or
 * for those next to it. The neighbours are read from the whole text, even outside the requested
 * range, so that a word's treatment does not depend on where the range ends.
 */
#include "core/SpellingWords.h"

#include "platform/SpellChecker.h"

namespace morwick::SpellingWords {

namespace {

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool isLetter(QChar c)
{
    return c.isLetter() || c.isMark();
}

// A character of a run: letters, digits and underscores.
bool isRunCharacter(QChar c)
{
    return isLetter(c) || c.isDigit() || c == QLatin1Char('_');
}

bool isJoiner(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('@') || c == QLatin1Char('\\');
}

bool isSigil(QChar c)
{
    return c == QLatin1Char('$') || c == QLatin1Char('%') || c == QLatin1Char('&');
}

// Whether the run [start, end) is a word to check, by its own characters.
bool isWordShape(QStringView text, int start, int end)
{
    int letters = 0;
    for (int i = start; i < end; ++i) {
        const QChar c = text[i];
        if (c.isDigit() || c == QLatin1Char('_'))
            return false;
        if (c.isLetter()) {
            ++letters;
            if (i > start && c.isUpper())
                return false;
        }
    }
    return letters >= 2;
}

} // namespace

QList<Range> words(QStringView text, Range within)
{
    QList<Range> result;
    const int limit = std::min<int>(within.end(), text.size());
    int i = std::max(0, within.loc);
    while (i < limit) {
        if (!isRunCharacter(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < limit) {
            if (isRunCharacter(text[i])) {
                // The character before exists, since a run starts with a run character. Stepping
                // by two takes in the apostrophe and the letter after it; a closing quote has no
                // letter after it and ends the run.
                ++i;
            } else if (isApostrophe(text[i]) && i + 1 < limit && isLetter(text[i + 1]) && isLetter(text[i - 1])) {
                i += 2;
            } else {
                break;
            }
        }
        const int end = i;
        const bool cutAtStart = start == within.loc && start > 0 && isRunCharacter(text[start - 1]);
        const bool cutAtEnd = end == limit && end < text.size() && isRunCharacter(text[end]);
        if (cutAtStart || cutAtEnd || !isWordShape(text, start, end))
            continue;
        if (start > 0) {
            const QChar before = text[start - 1];
            if (isSigil(before))
                continue;
            // In "src/main" the slash follows "c", so "main" is skipped. A backslash needs nothing
            // before it, as it starts an escape.
            if (isJoiner(before) && (before == QLatin1Char('\\') || (start > 1 && isRunCharacter(text[start - 2]))))
                continue;
        }
        // The same test from the other side drops "src". A full stop before a space or at the end
        // of the text does not count, so the last word of a sentence is kept.
        if (end + 1 < text.size() && isJoiner(text[end]) && isRunCharacter(text[end + 1]))
            continue;
        result.append(Range::fromBounds(start, end));
    }
    return result;
}

QList<Range> misspellings(QStringView text, Range within, SpellChecker& checker)
{
    QList<Range> result;
    const QList<Range> candidates = words(text, within);
    for (const Range word : candidates) {
        if (!checker.isCorrect(text.mid(word.loc, word.len)))
            result.append(word);
    }
    return result;
}

} // namespace morwick::SpellingWords
