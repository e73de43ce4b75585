#include "platform/SpeechPieces.h"
#include "base/LineTerminator.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace morwick::SpeechPieces {

namespace {

// How far past the longest piece the sentence rules may look: whether a
// full stop ends a sentence depends on what follows it.
constexpr int lookahead = 64;

// `stretch` with every line break that does not belong to a blank line made
// a space, so that only blank lines end sentences of their own accord. A
// run of white space holding two line breaks or more (CR LF counting once)
// is a blank line.
QString joinWrappedLines(QStringView stretch)
{
    QString joined = stretch.toString();
    const qsizetype length = joined.size();
    qsizetype i = 0;
    while (i < length) {
        if (!joined.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        int breaks = 0;
        while (end < length && joined.at(end).isSpace()) {
            const QChar c = joined.at(end);
            if (isLineTerminator(c.unicode()) && !(c == u'\n' && end > i && joined.at(end - 1) == u'\r'))
                ++breaks;
            ++end;
        }
        if (breaks == 1) {
            for (qsizetype j = i; j < end; ++j) {
                if (isLineTerminator(joined.at(j).unicode()))
                    joined[j] = u' ';
            }
        }
        i = end;
    }
    return joined;
}

} // namespace

Piece next(const QString& text, int from)
{
    const int length = int(text.size());
    int start = std::clamp(from, 0, length);
    while (start < length && text.at(start).isSpace())
        ++start;
    if (start >= length)
        return {length, length};
    const int reach = std::min(length - start, maximumLength + lookahead);
    const bool reachesEnd = start + reach == length;
    const QString stretch = joinWrappedLines(QStringView(text).mid(start, reach));
    QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, stretch);
    const qsizetype boundary = sentences.toNextBoundary();
    // The end of the stretch is a boundary only because the stretch ends
    // there, unless the text does too.
    if (boundary > 0 && boundary <= maximumLength && (boundary < reach || reachesEnd))
        return {start, start + int(boundary)};
    for (int cut = maximumLength; cut > 0; --cut) {
        if (text.at(start + cut - 1).isSpace())
            return {start, start + cut};
    }
    int cut = maximumLength;
    if (text.at(start + cut - 1).isHighSurrogate())
        --cut;
    return {start, start + cut};
}

bool hasWords(QStringView piece)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        char32_t c = piece.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < piece.size() && piece.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(piece.at(i), piece.at(i + 1));
            ++i;
        }
        if (QChar::isLetterOrNumber(c))
            return true;
    }
    return false;
}

} // namespace morwick::SpeechPieces
