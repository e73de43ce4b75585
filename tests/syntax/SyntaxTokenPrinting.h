/*
 * Turns syntax tokens into text for failing tests. PrintTo is the hook GoogleTest finds by
 * argument-dependent lookup, and describe gives one line for each token, in list order. Both take
 * the kind's word from kindName.
 */
#pragma once

#include "syntax/SyntaxToken.h"

#include <QList>
#include <QString>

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
    // Reached for a value outside the cases; with no default label, compilers can warn when an
    // enumerator is missing above.
    return "?";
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
        // A token running past the text gets a label, because mid would silently return a shorter
        // string.
        const QString covered = token.end() <= text.size() ? text.mid(token.location, token.length)
                                                           : QStringLiteral("<past the end>");
        lines.push_back("(" + std::to_string(token.location) + "," + std::to_string(token.length) + ") " +
                        kindName(token.kind) + " '" + covered.toStdString() + "'");
    }
    return lines;
}

} // namespace morwick
