#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace morwick {

// One entry of a document's symbol list: a Markdown heading or a declared
// name of a source file.
struct Symbol {
    QString name;
    // A heading's level minus 1 (0 for "#", 5 for "######"); 0 for code.
    int depth = 0;
    // 1-based line of the heading's text or of the captured name's start.
    qsizetype line = 1;
    // UTF-16 range of the title or the captured name.
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const Symbol&) const = default;
};

// The symbols of a text: Markdown headings found by a line scanner, or the
// declarations of a source file found by a short list of expressions per
// language (capture group 1 is the name). Constant tables built once; no
// state about documents is kept, every call scans the whole text again.
namespace SymbolIndex {

using Sources = std::vector<std::pair<QString, QStringList>>;

// Language identifier -> expression sources, in table order.
const Sources& codeSources();
// The compiled sources (multi-line anchors, Unicode classes); a source that
// does not compile is left out of its list.
const QList<QRegularExpression>* codePatterns(const QString& language);

// The heading scanner's expressions; invalid ones are absent.
const std::optional<QRegularExpression>& atxHeading();
const std::optional<QRegularExpression>& setextUnderline();
const std::optional<QRegularExpression>& codeFence();

// Headings for "markdown", code symbols for a language of the table, and
// nothing for any other identifier or none.
QList<Symbol> symbols(const QString& text, const std::optional<QString>& language);
// The headings of a Markdown text in line order.
QList<Symbol> markdownSymbols(const QString& text);
// Every non-empty group 1 of every expression, sorted (stably) by location.
QList<Symbol> codeSymbols(const QString& text, const QList<QRegularExpression>& patterns);

} // namespace SymbolIndex

} // namespace morwick
