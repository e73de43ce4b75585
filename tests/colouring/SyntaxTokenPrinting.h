#pragma once

#include "colouring/SyntaxToken.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace morwick {

inline const char* kindName(SyntaxKind kind)
{
    switch (kind) {
    case SyntaxKind::keyword: return "keyword";
    case SyntaxKind::string: return "string";
    case SyntaxKind::comment: return "comment";
    case SyntaxKind::number: return "number";
    case SyntaxKind::type: return "type";
    case SyntaxKind::attribute: return "attribute";
    }
    return "?";
}

// The kind of each of the first `length` units (-1: none), to compare
// colourings unit for unit whatever runs they are cut into.
inline std::vector<int> kindsPerUnit(const QList<SyntaxToken>& tokens, qsizetype length)
{
    std::vector<int> kinds(size_t(length), -1);
    for (const SyntaxToken& token : tokens) {
        for (qsizetype i = token.location; i < std::min(token.end(), length); ++i)
            kinds[size_t(i)] = int(token.kind);
    }
    return kinds;
}

inline void PrintTo(const SyntaxToken& token, std::ostream* out)
{
    *out << "(" << token.location << "," << token.length << ") " << kindName(token.kind);
}

// "(location,length) kind 'covered text'": a failing comparison shows what
// each run covers.
inline std::vector<std::string> describe(const QList<SyntaxToken>& tokens, const QString& text)
{
    std::vector<std::string> lines;
    for (const SyntaxToken& token : tokens) {
        const QString covered = token.end() <= text.size() ? text.mid(token.location, token.length)
                                                           : QStringLiteral("<past the end>");
        lines.push_back("(" + std::to_string(token.location) + "," + std::to_string(token.length) + ") " +
                        kindName(token.kind) + " '" + covered.toStdString() + "'");
    }
    return lines;
}

} // namespace morwick
