#pragma once

#include <QStringView>

#include <vector>

namespace morwick {

class ParagraphTable;

// Between UTF-16 offsets and lines. A line-start table is the ascending list
// of the offsets at which lines begin, always starting with 0 and holding
// only starts below the text's length: the empty line after a final
// terminator is not in it, and the functions account for it themselves.
// Terminators are LF, CR, CR LF (one terminator), U+0085, U+2028 and U+2029.
// Line numbers and columns count from 1. Stateless and pure; lookups are
// binary searches that never scan the text.
class LineIndex {
public:
    using Starts = std::vector<qsizetype>;

    struct Position {
        qsizetype line = 1;
        qsizetype column = 1;
        bool operator==(const Position&) const = default;
    };

    struct LineRange {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const LineRange&) const = default;
    };

    // Above this many UTF-16 units a stretch is counted in units, not in
    // user-perceived characters.
    static constexpr qsizetype characterCountLimit = 100'000;

    static Starts starts(QStringView text);
    // The number of lines, counting the empty line after a final terminator.
    static qsizetype count(QStringView text, const Starts& starts);
    // The line of an offset; offsets past the last start give the last line
    // of the table, never the empty line after a final terminator.
    static qsizetype number(qsizetype offset, const Starts& starts);
    // The contents of a line without its terminator; the line number is
    // limited to 1…count.
    static LineRange range(qsizetype line, QStringView text, const Starts& starts);
    static Position position(qsizetype offset, QStringView text, const Starts& starts);
    // The same position read from a text storage's paragraph table, which
    // the storage keeps current with every edit: no table is built, so the
    // cost does not grow with the text.
    static Position position(qsizetype offset, QStringView text, const ParagraphTable& paragraphs);
    // User-perceived characters in a range (clipped to the text); a stretch
    // longer than characterCountLimit counts its UTF-16 units instead.
    static qsizetype characterCount(qsizetype location, qsizetype length, QStringView text);

    // Whether the text ends with a line terminator (base/LineTerminator.h).
    static bool endsWithTerminator(QStringView text);
    // The end of a line's contents from its start: the offset of its
    // terminator, or the text's length.
    static qsizetype contentsEnd(qsizetype lineStart, QStringView text);
};

} // namespace morwick
