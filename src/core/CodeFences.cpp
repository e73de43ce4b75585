/*
 * Recognises Markdown fence lines and pairs them into blocks. The pairing is one pass that holds
 * the open fence and tests each later line against it; a line that does not close it is content
 * and is passed over.
 */
#include "core/CodeFences.h"

#include <algorithm>

namespace morwick::CodeFences {

std::optional<Fence> fence(QStringView line)
{
    qsizetype i = 0;
    // Counting up to a fourth space is what tells too deep an indent from the allowed three.
    while (i < line.size() && i < 4 && line[i] == u' ')
        ++i;
    if (i > 3 || i >= line.size())
        return std::nullopt;
    const QChar character = line[i];
    if (character != u'`' && character != u'~')
        return std::nullopt;
    const qsizetype runStart = i;
    while (i < line.size() && line[i] == character)
        ++i;
    const qsizetype length = i - runStart;
    if (length < 3)
        return std::nullopt;
    bool hasInfo = false;
    for (; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t')
            continue;
        // A line such as "```a```" is inline code, not a fence; tildes have no such limit.
        if (character == u'`' && c == u'`')
            return std::nullopt;
        hasInfo = true;
    }
    // The cap keeps the length within int.
    return Fence{character, int(std::min<qsizetype>(length, 1 << 20)), hasInfo};
}

bool closes(const Fence& opener, const Fence& candidate)
{
    return candidate.character == opener.character && candidate.length >= opener.length && !candidate.hasInfo;
}

QList<Range> blocks(const QList<Line>& lines, int length)
{
    QList<Range> result;
    // Points into `lines`, which stays unchanged during the loop.
    const Line* open = nullptr;
    for (const Line& line : lines) {
        if (!open) {
            open = &line;
            continue;
        }
        if (closes(open->fence, line.fence)) {
            result.append(Range::fromBounds(open->contents.loc, line.contents.end()));
            open = nullptr;
        }
    }
    if (open)
        result.append(Range::fromBounds(open->contents.loc, length));
    return result;
}

} // namespace morwick::CodeFences
