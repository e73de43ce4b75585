/*
 * Builds the caret and selection texts from counted phrases. The selection overload that takes
 * line starts looks up the positions of both ends and passes them to the overload that takes
 * positions, which clips the range to the text and joins the parts. The line count comes from
 * those positions, the word and character counts from the clipped range.
 */
#include "editor/CaretReadout.h"

#include "core/WordCount.h"

#include <QStringList>

#include <algorithm>

namespace morwick::CaretReadout {

namespace {

// English digit grouping, independent of the user's locale: 1234567 → 1,234,567.
QString grouped(qsizetype n)
{
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234567,
        // before index 1 (six left) and index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return n < 0 ? QStringLiteral("-") + out : out;
}

} // namespace

QString counted(qsizetype n, const QString& noun)
{
    return grouped(n) + u' ' + noun + (n == 1 ? QString() : QStringLiteral("s"));
}

QString describe(LineIndex::Position caret, const std::optional<Words>& words)
{
    QString text = QStringLiteral("Line %1, Column %2").arg(caret.line).arg(caret.column);
    if (words && words->count && *words->count > 0)
        text += QStringLiteral(" \u00B7 ") + counted(*words->count, QStringLiteral("word"));
    return text;
}

QString describe(Range selection, QStringView text, const LineIndex::Starts& starts, const std::optional<Words>& words)
{
    return describe(selection, LineIndex::position(selection.loc, text, starts),
                    LineIndex::position(qsizetype(selection.loc) + selection.len, text, starts), text, words);
}

QString describe(Range selection, LineIndex::Position start, LineIndex::Position end, QStringView text,
                 const std::optional<Words>& words)
{
    const qsizetype length = text.size();
    const qsizetype clippedStart = std::clamp<qsizetype>(selection.loc, 0, length);
    // With clippedStart as the lower bound, the length can't be negative, even for a range wholly
    // past the text.
    const qsizetype clippedEnd = std::clamp<qsizetype>(qsizetype(selection.loc) + selection.len, clippedStart, length);
    const qsizetype clippedLength = clippedEnd - clippedStart;

    QStringList parts;
    const qsizetype lines = end.line - start.line + (end.column == 1 ? 0 : 1);
    if (lines >= 2)
        parts.append(counted(lines, QStringLiteral("line")));
    // Only the presence of `words` matters here, not its count; past the limit the word part is
    // left out.
    if (words && clippedLength >= 1 && clippedLength <= LineIndex::characterCountLimit) {
        const qsizetype n = WordCount::words(clippedStart, clippedLength, text);
        if (n > 0)
            parts.append(counted(n, QStringLiteral("word")));
    }
    const qsizetype characters = clippedLength == 0 ? 0 : LineIndex::characterCount(clippedStart, clippedLength, text);
    parts.append(counted(characters, QStringLiteral("character")));
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" selected");
}

} // namespace morwick::CaretReadout
