#pragma once

#include "core/Document.h"
#include "core/LocalizedError.h"
#include "textmodel/Range.h"

#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace morwick {

// One find request: the text as typed and its three options. Building it
// compiles the pattern once (or fails with the reason the user sees);
// searching with it never fails, except that a regular expression may run
// into the expression engine's match limit on some text, which the result
// says instead of returning a short list. Every position is a UTF-16 offset.
//
// Without the regular-expression and whole-word options the query is a
// plain literal search and has no compiled expression. Whole word always
// goes through an expression ("\b(?:" + pattern + ")\b", the text escaped
// when it is not a regular expression). Expressions match with Unicode
// properties, so \w and \b know every letter, and ^ and $ at every line.
// An expression search checks the text for well-formed UTF-16 once, not at
// every match, so it costs time linear in the text however many matches
// it finds; an unpaired surrogate is searched as U+FFFD.
class SearchQuery {
public:
    class Failure : public LocalizedError {
    public:
        enum class Kind { emptyQuery, invalidPattern };
        static Failure emptyQuery() { return Failure(Kind::emptyQuery, QString()); }
        static Failure invalidPattern(const QString& reason) { return Failure(Kind::invalidPattern, reason); }

        Kind kind() const { return m_kind; }
        // The reason of an invalid pattern ("unclosed ["); empty otherwise.
        const QString& reason() const { return m_reason; }
        // "Nothing to find", or the reason itself.
        QString errorDescription() const override;
        QString recoverySuggestion() const override { return QString(); }

    private:
        Failure(Kind kind, const QString& reason);
        Kind m_kind;
        QString m_reason;
    };

    // Matches of one search, ascending and never empty or overlapping.
    struct Matches {
        std::vector<Range> ranges;
        // The expression gave up on this text (its match limit): the search
        // ended there and `ranges` is not the whole answer.
        bool exceededMatchLimit = false;
        // The search was stopped from outside before it ended.
        bool cancelled = false;
    };

    // Throws Failure for an empty text or a pattern that does not compile.
    SearchQuery(const QString& text, bool matchesCase, bool wholeWord, bool isRegex);

    const QString& text() const { return m_text; }
    bool matchesCase() const { return m_matchesCase; }
    bool wholeWord() const { return m_wholeWord; }
    bool isRegex() const { return m_isRegex; }
    // The compiled expression; none for a plain literal query.
    const std::optional<QRegularExpression>& regex() const { return m_regex; }

    // At most `limit` matches in text order. `stop`, when given, is read
    // between matches; once it is true the search ends with `cancelled`.
    Matches matches(const QString& text, qsizetype limit, const std::atomic<bool>* stop = nullptr) const;

    // Every match (at most `limit`) with the text that replaces it: the
    // template itself, or for a regular expression the template expanded
    // for that match ("$1", "\$"). Empty when the expression gave up or
    // `stop` ended the search.
    QList<Document::Replacement> replacements(const QString& text, const QString& replacementTemplate,
                                              qsizetype limit, const std::atomic<bool>* stop = nullptr) const;

    // The replacement of the one match at `range` (found by this query in
    // `text`): the template, expanded for a regular expression. None when
    // the expression does not match exactly there any more.
    std::optional<QString> replacement(const QString& text, Range range, const QString& replacementTemplate) const;

    // A replacement template expanded for one match: "$" and the digits
    // that form a valid group number insert that group ("$0" the whole
    // match; a number past the groups inserts nothing), a "$" without a
    // digit is itself, and a backslash makes the next character literal.
    // With `text`, the groups are taken from it at the match's positions
    // (the match may come from a repaired copy of it); else from the match.
    static QString expandTemplate(const QString& replacementTemplate, const QRegularExpressionMatch& match,
                                  int groupCount, QStringView text = {});

    // The short reason shown for a text that does not compile.
    static QString reasonForInvalid(const QString& text);

private:
    enum class Scan { complete, exceededMatchLimit, cancelled };
    // Calls `found` for each match in order (with the expression's match
    // when there is an expression), at most `limit` times.
    Scan scan(const QString& text, qsizetype limit, const std::atomic<bool>* stop,
              const std::function<void(Range, const QRegularExpressionMatch*)>& found) const;

    QString m_text;
    bool m_matchesCase = false;
    bool m_wholeWord = false;
    bool m_isRegex = false;
    std::optional<QRegularExpression> m_regex;
};

} // namespace morwick
