#include "search/LiteralPrefilter.h"

#include "search/SearchQuery.h"

#include <QChar>

#include <algorithm>
#include <cstring>

namespace morwick {

namespace {

// For each ASCII character, whether some character outside ASCII folds to
// it (the Kelvin sign to "k", the long s to "s"): a case-insensitive search
// then matches it too.
const std::array<bool, 128>& foldedFromOutsideAscii()
{
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded < 0x80)
                t[folded] = true;
        }
        return t;
    }();
    return table;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

std::optional<LiteralPrefilter> LiteralPrefilter::make(const SearchQuery& query)
{
    if (query.isRegex() || query.wholeWord() || query.regex() || query.text().isEmpty())
        return std::nullopt;
    LiteralPrefilter filter;
    filter.m_ignoresCase = !query.matchesCase();
    for (const QChar c : query.text()) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80 || unit == u'\n' || unit == u'\r')
            return std::nullopt;
        const char ascii = char(unit);
        if (filter.m_ignoresCase) {
            if (foldedFromOutsideAscii()[size_t(QChar::toCaseFolded(unit))])
                filter.m_nonAsciiMayMatch = true;
            filter.m_needle.push_back(asciiLower(ascii));
        } else {
            filter.m_needle.push_back(ascii);
        }
    }
    return filter;
}

bool LiteralPrefilter::mayMatch(QByteArrayView bytes) const
{
    // A UTF-16 or UTF-32 mark (or a zero byte, not text at all) leaves the
    // decoding to decide.
    if (!bytes.isEmpty() && (uchar(bytes[0]) == 0xFE || uchar(bytes[0]) == 0xFF || bytes[0] == '\0'))
        return true;
    const char* data = bytes.data();
    const size_t length = size_t(bytes.size());
    const size_t needleLength = m_needle.size();
    bool found = false;
    if (!m_ignoresCase) {
        found = memmem(data, length, m_needle.data(), needleLength) != nullptr;
    } else {
        // Candidates for the first character are found with the vectorised
        // byte search, one cursor for each of its two cases.
        const char first = m_needle.front();
        const char firstUpper = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
        const char* end = length >= needleLength ? data + (length - needleLength + 1) : data;
        const auto next = [end](const char* from, char c) -> const char* {
            return from < end ? static_cast<const char*>(std::memchr(from, c, size_t(end - from))) : nullptr;
        };
        const char* lower = next(data, first);
        const char* upper = firstUpper == first ? nullptr : next(data, firstUpper);
        while (lower || upper) {
            const char* at = !lower ? upper : !upper ? lower : std::min(lower, upper);
            size_t k = 1;
            while (k < needleLength && asciiLower(at[k]) == m_needle[k])
                ++k;
            if (k == needleLength) {
                found = true;
                break;
            }
            if (at == lower)
                lower = next(at + 1, first);
            else
                upper = next(at + 1, firstUpper);
        }
    }
    if (found)
        return true;
    if (m_nonAsciiMayMatch)
        return std::any_of(data, data + length, [](char c) { return uchar(c) >= 0x80; });
    return false;
}

} // namespace morwick
