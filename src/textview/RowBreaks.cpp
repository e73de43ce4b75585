/*
 * Decides from the characters alone whether a row's break outlasts an edit, looking for a blank
 * followed by a non-blank, a run without blanks, or a run of word characters.
 */
#include "textview/RowBreaks.h"

#include <algorithm>

namespace morwick::RowBreaks {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

} // namespace

bool breaksAt(QStringView text, int at)
{
    // `at` must be from 1 to the text's size less one: neither index is checked.
    return isBlank(text[at - 1]) && !isBlank(text[at]);
}

bool breaksWithin(QStringView text, int from, int to)
{
    to = std::min<int>(to, int(text.size()));
    for (int i = std::max(0, from); i + 1 < to; ++i) {
        // In "ab cd" with from 0, to = 4 finds the break at 3, while to = 3 does not.
        if (breaksAt(text, i + 1))
            return true;
    }
    return false;
}

bool keepsRowAbove(QStringView text, int from, int to, int at, int reach)
{
    if (breaksWithin(text, from, std::min(to, at - reach)))
        return true;
    return to <= at && from < to && std::none_of(text.begin() + from, text.begin() + to, isBlank);
}

bool brokenInsideWord(QStringView text, int from, int to, int at, int reach)
{
    if (from < 0 || from >= to || to + reach >= at || to >= int(text.size()))
        return false;
    return std::all_of(text.begin() + from, text.begin() + to + 1, isWordCharacter);
}

} // namespace morwick::RowBreaks
