#pragma once

#include <QStringView>

namespace morwick {

// Words in a stretch of text by the Unicode word-break rules: runs of
// letters, digits and the like; spaces and punctuation between them are not
// words. Callers bound the stretch themselves. Pure.
class WordCount {
public:
    // The longest document whose words are counted for the caret readout;
    // a longer one shows no count, since counting it would hold up typing.
    static constexpr qsizetype documentLimit = 2'000'000;

    static qsizetype words(qsizetype location, qsizetype length, QStringView text);
    // Whether a document of `length` UTF-16 units gets a word count.
    static constexpr bool countsDocument(qsizetype length) { return length <= documentLimit; }
};

} // namespace morwick
