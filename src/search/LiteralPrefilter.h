#pragma once

#include <QByteArrayView>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace morwick {

class SearchQuery;

// A quick test on a file's raw bytes that rules out a plain query before
// the file is decoded: for a literal query of ASCII characters, text in any
// ASCII-compatible encoding can only match where its bytes spell the query
// (ignoring ASCII case when the query does), because no other byte
// sequence decodes to those characters. A file that might match, or whose
// bytes the test cannot judge (a UTF-16 or UTF-32 mark, the UTF-8 bytes of
// a non-ASCII character that folds to a letter of the query), is decoded
// and searched as usual, so the answer never changes, only its cost.
class LiteralPrefilter {
public:
    // None for a query the test cannot judge: an expression, whole word, a
    // non-ASCII character or a line break in the text.
    static std::optional<LiteralPrefilter> make(const SearchQuery& query);

    // False only when the bytes certainly hold no match.
    bool mayMatch(QByteArrayView bytes) const;

private:
    LiteralPrefilter() = default;

    std::string m_needle; // folded to lower case when case is ignored
    bool m_ignoresCase = false;
    // The UTF-8 bytes of the non-ASCII characters that fold to a character
    // of the query: where they appear, the answer is left open.
    std::vector<std::string> m_foldSources;
};

} // namespace morwick
