/*
 * Turns selections and carets in a text into a plan of case-conversion edits, without touching the
 * text itself. A caret is first widened to the word around it, then the ranges are clamped, sorted
 * and merged, and each piece is converted on its own. Plain upper, lower, title and swapped case
 * work on the characters in place, while the camel, snake and kebab forms split the piece into
 * words and join them again, dropping the separators. The functions share no state, and all
 * offsets count UTF-16 units.
 */
#include "editor/TextTransforms.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace morwick::TextTransforms {

namespace {

// Judges a single UTF-16 unit, so a character stored as a surrogate pair ends the word that
// wordRange is growing.
bool isWordUnit(QChar c)
{
    if (c.isSurrogate())
        return false;
    return c == u'_' || c.isLetterOrNumber() || c.isMark();
}

// The user-perceived characters of a string.
QStringList graphemes(const QString& s)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            result.append(s.mid(start, end - start));
        start = end;
    }
    return result;
}

// Gives 0 for an empty string, and an unpaired surrogate as its own value. The case and space
// tests look at this code point alone, so combining marks after a letter do not affect them.
char32_t firstCodePoint(const QString& s)
{
    if (s.isEmpty())
        return 0;
    if (s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[0], s[1]);
    return s[0].unicode();
}

bool isUpper(const QString& character)
{
    return QChar::isUpper(firstCodePoint(character));
}

bool isLower(const QString& character)
{
    return QChar::isLower(firstCodePoint(character));
}

bool isSpace(const QString& character)
{
    return QChar::isSpace(firstCodePoint(character));
}

// A letter, a digit or "_": what may stand on either side of a hyphen inside a
// compound word.
bool isCompoundPart(const QString& character)
{
    const char32_t c = firstCodePoint(character);
    return c == U'_' || QChar::isLetterOrNumber(c);
}

// First character upper-cased, the rest lower-cased.
QString capitalised(const QString& word)
{
    const QStringList characters = graphemes(word);
    if (characters.isEmpty())
        return word;
    // The rest is cut by the size of the original first character, since upper-casing can change
    // the length ("ß" becomes "SS").
    return characters.first().toUpper() + word.mid(characters.first().size()).toLower();
}

// Each word's first letter upper-cased and the rest lower-cased, a word being
// a run of letters, digits and marks (an apostrophe inside it does not end
// it); then a hyphenated compound keeps only its first part capitalised.
QString titleCased(const QString& s)
{
    // Capitalising follows the user's locale (a Turkish "i" becomes "İ").
    const QLocale locale;
    const QStringList characters = graphemes(s);
    QStringList out;
    bool inWord = false;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QString& c = characters[i];
        const char32_t first = firstCodePoint(c);
        const bool wordy = QChar::isLetterOrNumber(first) || QChar::isMark(first);
        // An apostrophe carries the word on only between a word character and a letter: "don't"
        // gives "Don't", while in "'tis" the opening quote leaves the "t" to be capitalised.
        const bool apostrophe = (first == U'\'' || first == U'\u2019') && inWord && i + 1 < characters.size()
            && QChar::isLetter(firstCodePoint(characters[i + 1]));
        if (wordy) {
            out.append(inWord ? locale.toLower(c) : locale.toUpper(c));
            inWord = true;
        } else {
            out.append(c);
            inWord = apostrophe;
        }
    }
    // Runs after the first pass because that pass treats a hyphen as a word end: "well-known" is
    // "Well-Known" by now and becomes "Well-known" here. A hyphen after a space changes nothing.
    for (qsizetype i = 2; i < out.size(); ++i) {
        if (out[i - 1] == QStringLiteral("-") && isCompoundPart(out[i - 2]) && isCompoundPart(out[i]))
            out[i] = locale.toLower(out[i]);
    }
    return out.join(QString());
}

// Goes by code point rather than by user-perceived character, so a separate combining mark is
// copied as it is. The result can be longer than the input.
QString swapped(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype width = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
        const QString c = s.mid(i, width);
        const char32_t code = firstCodePoint(c);
        if (QChar::isUpper(code))
            out += c.toLower();
        else if (QChar::isLower(code))
            out += c.toUpper();
        else
            out += c;
        i += width;
    }
    return out;
}

// "parseHTTPRequest" gives "parseHttpRequest", "ParseHttpRequest", "parse_http_request" or
// "parse-http-request". White space of any kind separates words, so line breaks inside the piece
// disappear too. A piece holding only separators is returned unchanged.
QString rebuilt(const QString& s, Conversion conversion)
{
    const QStringList parts = words(s);
    if (parts.isEmpty())
        return s;
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        switch (conversion) {
        case Conversion::lowerCamelCase:
            out.append(i == 0 ? parts[i].toLower() : capitalised(parts[i]));
            break;
        case Conversion::upperCamelCase:
            out.append(capitalised(parts[i]));
            break;
        default:
            out.append(parts[i].toLower());
            break;
        }
    }
    switch (conversion) {
    case Conversion::snakeCase:
        return out.join(u'_');
    case Conversion::kebabCase:
        return out.join(u'-');
    case Conversion::lowerCamelCase:
    case Conversion::upperCamelCase:
        return out.join(QString());
    default:
        return s;
    }
}

// Without ranges that stand for none, clamped to the text, sorted by start
// then length, and merged where they overlap or touch (two touching
// selections stay apart).
QList<Range> normalized(QList<Range> ranges, int length)
{
    ranges.removeIf([](Range r) { return r.isNotFound(); });
    for (Range& r : ranges) {
        const int s = std::clamp(r.loc, 0, length);
        // The sum is taken in 64 bits so that a location plus a large length cannot overflow
        // before it is cut to the text's length.
        const int e = std::clamp(int(std::min<qint64>(qint64(r.loc) + r.len, length)), s, length);
        r = Range::fromBounds(s, e);
    }
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](Range a, Range b) { return a.loc < b.loc || (a.loc == b.loc && a.len < b.len); });
    QList<Range> result;
    for (const Range& r : ranges) {
        if (!result.isEmpty()) {
            Range& last = result.last();
            // Ranges 0–3 and 3–5 stay two, but a caret at 3 merges into either neighbour. Equal
            // ranges become one, so no text is edited twice.
            const bool separate = r.loc > last.end() || (r.loc == last.end() && r.len > 0 && last.len > 0);
            if (!separate) {
                last = last.united(r);
                continue;
            }
        }
        result.append(r);
    }
    return result;
}

} // namespace

// A caret at either edge of a word counts as in it: offset 3 in "foo bar" gives 0–3. There is no
// range when neither neighbour is a word unit.
std::optional<Range> wordRange(int caret, const QString& text)
{
    const int length = int(text.size());
    const int p = std::clamp(caret, 0, length);
    int start = p;
    while (start > 0 && isWordUnit(text[start - 1]))
        --start;
    int end = p;
    while (end < length && isWordUnit(text[end]))
        ++end;
    if (end > start)
        return Range::fromBounds(start, end);
    return std::nullopt;
}

QStringList words(const QString& s)
{
    const QStringList characters = graphemes(s);
    QStringList result;
    QString current;
    QString last;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QString& c = characters[i];
        if (c == QStringLiteral("_") || c == QStringLiteral("-") || isSpace(c)) {
            if (!current.isEmpty())
                result.append(current);
            current.clear();
            continue;
        }
        if (!current.isEmpty() && isUpper(c)) {
            // A capital starts a new word after anything but a capital ("fooBar", "v2Beta"), or
            // when a lower-case letter follows it, so "HTTPServer" splits into "HTTP" and
            // "Server".
            const bool nextIsLower = i + 1 < characters.size() && isLower(characters[i + 1]);
            if (!isUpper(last) || nextIsLower) {
                result.append(current);
                current.clear();
            }
        }
        current += c;
        last = c;
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

// Upper and lower case here ignore the user's locale, unlike title case.
QString converted(const QString& s, Conversion conversion)
{
    switch (conversion) {
    case Conversion::upperCase:
        return s.toUpper();
    case Conversion::lowerCase:
        return s.toLower();
    case Conversion::titleCase:
        return titleCased(s);
    case Conversion::swapCase:
        return swapped(s);
    case Conversion::lowerCamelCase:
    case Conversion::upperCamelCase:
    case Conversion::snakeCase:
    case Conversion::kebabCase:
        return rebuilt(s, conversion);
    }
    return s;
}

std::optional<EditPlan> convertCase(const QList<Range>& ranges, const QString& text, Conversion conversion)
{
    QList<Range> targets;
    for (const Range& r : ranges) {
        if (r.len == 0) {
            if (const auto word = wordRange(r.loc, text)) {
                targets.append(*word);
                continue;
            }
        }
        targets.append(r);
    }
    // Merging comes after the widening, since two carets in one word both yield that word's range.
    targets = normalized(targets, int(text.size()));
    EditPlan plan;
    plan.actionName = QStringLiteral("Convert Case");
    for (const Range& r : targets) {
        const QString old = text.mid(r.loc, r.len);
        const QString result = converted(old, conversion);
        // Exact code units: a conversion that only changes the normal form
        // is still a change.
        if (result == old) {
            // An unchanged piece has no edit, marked by -1, but keeps its place among the carets.
            plan.carets.append({r, -1, 0, r.len});
            continue;
        }
        // The index is read before the edit is appended, so it names the edit added just below.
        // The new extent covers the whole result, whose length may differ from the old.
        plan.carets.append({r, int(plan.edits.size()), 0, int(result.size())});
        plan.edits.append({r, result});
    }
    if (plan.edits.isEmpty())
        return std::nullopt;
    return plan;
}

} // namespace morwick::TextTransforms
