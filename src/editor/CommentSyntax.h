#pragma once

#include "textmodel/EditPlan.h"
#include "textmodel/TextEdit.h"
#include "textmodel/Range.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace morwick {

// Line and block comments in a file's language: the comment table, and the
// plans of toggling them at every caret.
namespace CommentSyntax {

// Block delimiters; each carries one space on its inner side, and both are
// also recognised without it when uncommenting.
struct Block {
    QString open;
    QString close;

    bool operator==(const Block&) const = default;
};

struct Tokens {
    std::optional<QString> line;
    std::optional<Block> block;

    bool operator==(const Tokens&) const = default;
};

// What line-wise commenting puts on each line: the line token, or, for a
// language without one, a block wrapped around the line's content.
class LineMarker {
public:
    static LineMarker line(QString token) { return LineMarker(std::move(token)); }
    static LineMarker block(Block block) { return LineMarker(std::move(block)); }

    const QString* lineToken() const { return std::get_if<QString>(&m_marker); }
    const Block* wrap() const { return std::get_if<Block>(&m_marker); }

private:
    explicit LineMarker(std::variant<QString, Block> marker) : m_marker(std::move(marker)) {}
    std::variant<QString, Block> m_marker;
};

// Language identifier → tokens; "diff" and "json" have none.
const QHash<QString, Tokens>& byLanguage();
// Lower-case file extension → tokens, consulted before the language.
const QHash<QString, Tokens>& byExtension();

// The tokens of a file: by its extension first, then by the language
// identified from its name alone (never from its text, nor from the language
// the user chose). None for an untitled document or an unknown language.
std::optional<Tokens> tokens(const std::optional<QString>& filePath);
// The tokens of a language identifier, if it has any.
std::optional<Tokens> tokensForLanguage(const std::optional<QString>& identifier);

// Line-wise edits at every touched line that has content, in ascending order:
// all removed when every such line is commented, otherwise every line gets a
// marker at its caret's smallest indentation column. Empty when only blank
// lines are touched. `tabWidth` is at least 1.
QList<TextEdit> lineEdits(const QList<Range>& ranges, const QString& text, const LineMarker& marker, int tabWidth);
// Where a block's closer stands at the end of a line's content, starting no
// earlier than `notBefore`.
std::optional<Range> closing(const Block& block, int endingAt, int notBefore, const QString& text);

// The comment a range is, or sits in, and the part kept when uncommenting.
struct Wrap {
    Range replace;
    Range keep;

    bool operator==(const Wrap&) const = default;
};
std::optional<Wrap> wrap(Range r, const QString& text, const Block& block);

// "Toggle Comment" with a line marker; carets follow the edits (a caret at a
// marker's insertion point ends behind it).
std::optional<EditPlan> toggleLineComment(const QList<Range>& ranges, const QString& text, const LineMarker& marker, int tabWidth);
// "Toggle Block Comment": every range is wrapped in the block, or, when every
// range is or sits in a comment, unwrapped; the text inside stays selected.
std::optional<EditPlan> toggleBlockComment(const QList<Range>& ranges, const QString& text, const Block& block);
enum class Preferred { line, block };
// The command's choice of form: the block form when it is preferred and the
// language has a block; otherwise line comments, or each line wrapped in the
// block when the language has no line token. None without tokens.
std::optional<EditPlan> toggle(const QList<Range>& ranges, const QString& text, const std::optional<Tokens>& tokens,
                               Preferred preferred, int tabWidth);

} // namespace CommentSyntax
} // namespace morwick
