#pragma once

#include <QMetaType>

#include <algorithm>
#include <climits>

namespace morwick {

// A range of UTF-16 offsets into a text: `loc` and `len`. A range whose
// location is NotFound stands for "no range" (a search without a match, an
// absent marked text).
struct Range {
    static constexpr int NotFound = INT_MAX;

    int loc = 0;
    int len = 0;

    constexpr Range() = default;
    constexpr Range(int location, int length) : loc(location), len(length) {}

    static constexpr Range notFound() { return Range(NotFound, 0); }
    static constexpr Range fromBounds(int start, int end) { return Range(start, end - start); }

    constexpr bool isNotFound() const { return loc == NotFound; }
    constexpr bool isEmpty() const { return len == 0; }
    constexpr int end() const { return loc + len; }
    // Whether offset `i` is one of the range's characters (loc <= i < end).
    constexpr bool contains(int i) const { return i >= loc && i < loc + len; }
    constexpr bool contains(Range other) const { return other.loc >= loc && other.end() <= end(); }
    // Whether the ranges share at least one character.
    constexpr bool intersects(Range other) const { return other.loc < end() && loc < other.end(); }
    // The common part; an empty range at the later start when they share nothing.
    constexpr Range intersection(Range other) const
    {
        const int s = std::max(loc, other.loc);
        const int e = std::min(end(), other.end());
        return e > s ? Range(s, e - s) : Range(s, 0);
    }
    // The smallest range covering both.
    constexpr Range united(Range other) const
    {
        if (isNotFound())
            return other;
        if (other.isNotFound())
            return *this;
        const int s = std::min(loc, other.loc);
        return Range(s, std::max(end(), other.end()) - s);
    }
    constexpr bool operator==(const Range&) const = default;
};

// Which side of a soft-wrap boundary a caret belongs to: the end of the upper
// row (Upstream) or the start of the lower row (Downstream).
enum class Affinity { Upstream, Downstream };

} // namespace morwick

Q_DECLARE_METATYPE(morwick::Range)
