/*
 * Turns marked strings into text with ranges and back, so that "a[bc]d|" stands for "abcd" with a
 * selection from 1 to 3 and a caret at 4.
 */
#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>

namespace morwick::test {

// Text with its selections marked: "|" is a caret, "[...]" a selection.
struct Marked {
    QString text;
    QList<Range> ranges;
};

inline Marked parseMarked(const QString& marked)
{
    Marked out;
    int open = -1;
    for (QChar c : marked) {
        if (c == u'|') {
            out.ranges.append(Range(int(out.text.size()), 0));
        } else if (c == u'[') {
            // Offsets count the text gathered so far, without the marks, so earlier marks don't
            // shift later ranges.
            open = int(out.text.size());
        } else if (c == u']') {
            out.ranges.append(Range::fromBounds(open, int(out.text.size())));
            open = -1;
        } else {
            out.text += c;
        }
    }
    return out;
}

inline QString printMarked(const QString& text, const QList<Range>& ranges)
{
    QString out;
    // Runs one past the last character to print marks at the text's end.
    for (int i = 0; i <= text.size(); ++i) {
        // Ends go before starts, so touching selections print as "[a][b]".
        for (Range r : ranges) {
            if (r.len > 0 && r.end() == i)
                out += u']';
        }
        for (Range r : ranges) {
            if (r.len == 0 && r.loc == i)
                out += u'|';
            else if (r.len > 0 && r.loc == i)
                out += u'[';
        }
        if (i < text.size())
            out += text.at(i);
    }
    return out;
}

} // namespace morwick::test
