#pragma once

#include <QStringView>

namespace morwick {

// Words in a stretch of text by the Unicode word-break rules: runs of
// letters, digits and the like; spaces and punctuation between them are not
// words. Callers bound the stretch themselves. Pure.
class WordCount {
public:
    static qsizetype words(qsizetype location, qsizetype length, QStringView text);
};

} // namespace morwick
