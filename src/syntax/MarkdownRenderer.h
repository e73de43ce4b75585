#pragma once

#include "core/DynamicColor.h"
#include "colouring/SyntaxToken.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QSet>
#include <QString>
#include <QTextFormat>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace morwick {

// Turns the text of a Markdown document into the rich text its preview
// shows: the text is parsed by cmark-gfm (tables, task lists, strikethrough
// and autolinks, with source positions) and every block is laid out here
// into a QTextDocument: headings, lists with their markers, task checkboxes,
// quotes, coloured code boxes, rules, inline code and tables.
//
// The renderer is pure: a call depends only on its arguments (the fonts and
// the colours are resolved by the caller), so it runs on any thread; the
// document it returns belongs to the calling thread until moved.
namespace MarkdownRenderer {

// Properties of the rendered characters, read back by the preview view and
// the pane.
enum Property {
    // Bool on the one character of each task checkbox: checked.
    taskProperty = QTextFormat::UserProperty + 1,
    // Bool true on inline code and its two padding spaces.
    inlineCodeProperty,
    // The heading level, on the first character of each heading only.
    headingProperty,
    // On each checkbox: the UTF-16 offset, in the rendered source, of the
    // state character between its brackets (-1 when it could not be found).
    taskSourceProperty,
    // On the blocks of a quote (block format): the width of its rule.
    quoteRuleProperty,
};

// Above this many UTF-16 units a text is shown unparsed.
constexpr qsizetype plainTextLimit = 500000;
// UTF-16 units of fenced code that one rendering may colour.
constexpr qsizetype codeBudget = 100000;

// The lower-case extensions of files that preview as Markdown.
const QSet<QString>& extensions();
bool isMarkdownPath(const QString& path);

// Fences that the highlighter knows under another name.
const QHash<QString, QString>& grammarSynonyms();
// Heading size factors of levels 1 to 6.
double headingScale(int level);
// The list marker of a nesting depth (1 for an outer list).
QString bullet(int depth);
// Rounds halves away from zero, as every derived size here does.
double roundPoints(double value);

// The colours of one rendering, resolved for one appearance.
struct Colors {
    QColor text;
    QColor secondary;
    QColor separator;
    QColor link;
    QColor codeFill;
    QColor quoteRule;
    QColor tableRule;
    QColor tableHeaderFill;
    QColor surface;
    QColor keyword, string, comment, number, type, attribute;
    // The theme's colours for the appearance shown now (main thread).
    static Colors current();
    static Colors forScheme(ColorScheme scheme, bool increasedContrast);
};

// Fenced code colouring: whether a grammar exists, and its runs.
struct Colourer {
    std::function<bool(const QString&)> supports;
    std::function<QList<SyntaxToken>(const QString&, const QString&)> tokens;
};

struct Style {
    QFont baseFont;
    QFont codeFont;
    // The family of heading fonts (the system font).
    QString headingFamily;
    Colors colors;
    // Off when syntax colouring is switched off in the settings.
    bool colouring = true;
    // The editor fonts and the theme for the appearance shown now (main thread).
    static Style current();
};

// The preview code font derived from the code font: 0.9 of its size, at
// least 8 points.
QFont previewCodeFont(const QFont& codeFont);

// The fenced code's grammar: the hint's first word, lower-cased, through the
// synonyms, when the colourer knows it.
std::optional<QString> grammar(const std::optional<QString>& hint, const Colourer& colourer, bool colouring);

std::unique_ptr<QTextDocument> render(const QString& text, const Style& style, const Colourer& colourer);

struct Heading {
    int position = 0;
    int level = 0;
    bool operator==(const Heading&) const = default;
};
// Every character that carries the heading property, in text order.
QList<Heading> headings(const QTextDocument& document);

struct Task {
    int ordinal = 0;
    bool isChecked = false;
    int sourceOffset = -1;
    bool operator==(const Task&) const = default;
};
// The checkbox at a character position, with its 0-based ordinal among all
// checkboxes of the text; none for any other character.
std::optional<Task> task(int position, const QTextDocument& document);

} // namespace MarkdownRenderer

} // namespace morwick
