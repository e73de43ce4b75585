#pragma once

#include "core/IndentEdit.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <map>
#include <optional>

namespace morwick {

// How a text indents: with tabs or with spaces, and the tab width, which is
// also the indentation step. Also the rules around it, all pure: guessing
// the style of a text, the languages that always indent with tabs, and the
// edits that rewrite every line's leading whitespace in another style.
struct IndentationStyle {
    bool usesTabs = false;
    int width = 2;

    bool operator==(const IndentationStyle&) const = default;

    // Guessing reads at most this many UTF-16 units and this many lines.
    static constexpr int detectionCharacterLimit = 100'000;
    static constexpr int detectionLineLimit = 5'000;

    // The style of the settings, read again at every call.
    static IndentationStyle defaultStyle();

    // The style a text indents with; what the text does not tell comes from
    // `fallback`, whose width is also the tab width used to measure.
    static IndentationStyle detected(QStringView text, const IndentationStyle& fallback);
    // The most frequent step between the indentations of neighbouring lines,
    // preferring steps of 2 or more; nothing for an empty histogram.
    static std::optional<int> detectedWidth(const std::map<int, int>& stepCounts);
    // true when the file's language always indents with tabs ("makefile",
    // "go"); nothing when the language has no opinion. Never false.
    static std::optional<bool> override(const std::optional<QString>& path);

    // Leading whitespace that reaches `column` in this style.
    QString indent(int column) const;

    // The edits that rewrite the leading whitespace of every indented line
    // of `text` (measured with tabs of `sourceWidth`) in `target`, one per
    // line that differs, ascending.
    static QList<IndentEdit> conversionEdits(QStringView text, const IndentationStyle& target, int sourceWidth);
    // Whether any line would be rewritten; stops at the first.
    static bool needsConversion(QStringView text, const IndentationStyle& target, int sourceWidth);

private:
    enum class Walk { proceed, stop };
    // Calls `body(lineStart, whitespaceLength, column)` for every line that
    // has leading whitespace and something after it.
    static void forEachIndentedLine(QStringView text, int sourceWidth,
                                    const std::function<Walk(int, int, int)>& body);
};

} // namespace morwick
