#include "search/LiteralPrefilter.h"

#include "search/SearchQuery.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace morwick {

namespace {

// For each ASCII character, the UTF-8 bytes of the characters outside
// ASCII that fold to it (the Kelvin sign to "k", the long s to "s"): a
// case-insensitive search matches them too. Only UTF-8 can spell them: none
// of the one-byte encodings a file may decode as holds such a character.
const std::array<std::vector<std::string>, 128>& foldedFromOutsideAscii()
{
    static const std::array<std::vector<std::string>, 128> table = [] {
        std::array<std::vector<std::string>, 128> t{};
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded < 0x80) {
                const QByteArray utf8 = QString(QChar(char16_t(c))).toUtf8();
                t[folded].emplace_back(utf8.constData(), size_t(utf8.size()));
            }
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
            for (const std::string& source : foldedFromOutsideAscii()[size_t(QChar::toCaseFolded(unit))]) {
                if (std::find(filter.m_foldSources.begin(), filter.m_foldSources.end(), source)
                    == filter.m_foldSources.end())
                    filter.m_foldSources.push_back(source);
            }
            filter.m_needle.push_back(asciiLower(ascii));
        } else {
            filter.m_needle.push_back(ascii);
        }
    }
    return filter;
}

namespace {

// Sixteen bytes, compared lane by lane with the compiler's vector
// operations (one instruction each where the processor has them).
using Lanes = unsigned char __attribute__((vector_size(16)));
constexpr size_t laneCount = sizeof(Lanes);

Lanes load(const char* at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, laneCount);
    return lanes;
}

Lanes splat(unsigned char byte)
{
    Lanes lanes;
    for (size_t i = 0; i < laneCount; ++i)
        lanes[i] = byte;
    return lanes;
}

// Whether any lane of a lane vector (or of a comparison's result) is set.
template <typename Vector>
bool anyLane(Vector lanes)
{
    static_assert(sizeof(Vector) == laneCount);
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

} // namespace

bool LiteralPrefilter::mayMatch(QByteArrayView bytes) const
{
    // A UTF-16 or UTF-32 mark (or a zero byte, not text at all) leaves the
    // decoding to decide.
    if (!bytes.isEmpty() && (uchar(bytes[0]) == 0xFE || uchar(bytes[0]) == 0xFF || bytes[0] == '\0'))
        return true;
    const char* data = bytes.data();
    const size_t length = size_t(bytes.size());
    const size_t needleLength = m_needle.size();
    // A character folding to one of the query's may stand for it.
    const auto holdsAFoldSource = [&] {
        // Each begins with a byte outside ASCII, rare in most files: that
        // byte is looked for with the vectorised byte search.
        return std::any_of(m_foldSources.begin(), m_foldSources.end(), [&](const std::string& source) {
            const char* end = data + length;
            for (const char* at = data; at < end; ++at) {
                at = static_cast<const char*>(std::memchr(at, source.front(), size_t(end - at)));
                if (!at)
                    return false;
                if (size_t(end - at) >= source.size() && std::memcmp(at, source.data(), source.size()) == 0)
                    return true;
            }
            return false;
        });
    };
    if (length < needleLength)
        return holdsAFoldSource();
    const auto matchesAt = [&](const char* at) {
        if (!m_ignoresCase)
            return std::memcmp(at, m_needle.data(), needleLength) == 0;
        for (size_t k = 0; k < needleLength; ++k) {
            if (asciiLower(at[k]) != m_needle[k])
                return false;
        }
        return true;
    };
    // Candidates are where the needle's first and last bytes both stand at
    // their distance, sixteen places at a time. Setting the 0x20 bit makes
    // the two cases of an ASCII letter one byte and leaves the other letters
    // apart, so it is done only for letters when case is ignored.
    const size_t lastIndex = needleLength - 1;
    const auto foldBit = [&](char c) -> unsigned char {
        return m_ignoresCase && c >= 'a' && c <= 'z' ? 0x20 : 0x00;
    };
    const Lanes firstFold = splat(foldBit(m_needle.front()));
    const Lanes lastFold = splat(foldBit(m_needle.back()));
    const Lanes first = splat(uchar(m_needle.front()));
    const Lanes last = splat(uchar(m_needle.back()));
    const size_t starts = length - needleLength + 1; // places a match may begin
    size_t i = 0;
    for (; i + laneCount <= starts; i += laneCount) {
        const Lanes hits = ((load(data + i) | firstFold) == first) & ((load(data + i + lastIndex) | lastFold) == last);
        if (!anyLane(hits))
            continue;
        for (size_t lane = 0; lane < laneCount; ++lane) {
            if (hits[lane] && matchesAt(data + i + lane))
                return true;
        }
    }
    for (; i < starts; ++i) {
        if (matchesAt(data + i))
            return true;
    }
    return holdsAFoldSource();
}

} // namespace morwick
