#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QStringView>

#include <optional>

namespace morwick {

// Fenced code blocks of a Markdown text: a line of up to three spaces and
// then three or more backticks or tildes opens one, and it runs to the first
// later line of the same character, at least as many of them and nothing but
// spaces or tabs after them, or else to the end of the text. An info string
// after backticks may not hold a backtick.
namespace CodeFences {

struct Fence {
    QChar character;
    int length = 0;
    // Something other than spaces follows the run (a language name): such a
    // line opens a block but never closes one.
    bool hasInfo = false;
    bool operator==(const Fence&) const = default;
};

// The fence a line is (without its line break), or none.
std::optional<Fence> fence(QStringView line);

// Whether `candidate` closes a block that `opener` opened.
bool closes(const Fence& opener, const Fence& candidate);

// One fence line of a text: the line's contents and its fence.
struct Line {
    Range contents;
    Fence fence;
};

// The code blocks of a text of `length` characters whose fence lines are
// `lines` (in order): each from the start of its opening line to the end of
// its closing line's contents, or to the text's end when none closes it.
QList<Range> blocks(const QList<Line>& lines, int length);

} // namespace CodeFences

} // namespace morwick
