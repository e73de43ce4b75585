#pragma once

#include "colouring/SyntaxHighlighter.h"

#include <memory>

namespace morwick {

// Makes highlighters of their own, as the background worker does.
struct SyntaxHighlighterTestAccess {
    static std::unique_ptr<SyntaxHighlighter> make(const QString& scriptPath)
    {
        return std::unique_ptr<SyntaxHighlighter>(new SyntaxHighlighter(scriptPath));
    }
    static std::unique_ptr<SyntaxHighlighter> make() { return make(SyntaxHighlighter::bundledScriptPath()); }
};

} // namespace morwick
