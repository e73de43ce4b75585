#include "core/WordCount.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace morwick {

qsizetype WordCount::words(qsizetype location, qsizetype length, QStringView text)
{
    const qsizetype start = std::clamp<qsizetype>(location, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(location + std::max<qsizetype>(length, 0), 0, text.size());
    if (end <= start)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, reinterpret_cast<const QChar*>(text.utf16() + start),
        end - start);
    qsizetype words = 0;
    // Every word begins at a boundary marked as the start of an item;
    // boundaries before spaces and punctuation are not.
    for (qsizetype position = 0; position >= 0; position = finder.toNextBoundary()) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            ++words;
    }
    return words;
}

} // namespace morwick
