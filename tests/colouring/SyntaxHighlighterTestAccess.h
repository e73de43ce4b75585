#pragma once

#include "colouring/SyntaxHighlighter.h"

#include <atomic>
#include <memory>

namespace morwick {

// Makes highlighters of their own, as the background worker does.
struct SyntaxHighlighterTestAccess {
    static std::unique_ptr<SyntaxHighlighter> make(const QString& scriptPath)
    {
        return std::unique_ptr<SyntaxHighlighter>(new SyntaxHighlighter(scriptPath));
    }
    static std::unique_ptr<SyntaxHighlighter> make() { return make(SyntaxHighlighter::bundledScriptPath()); }
    // The bundled script, with the flag that abandons its colouring passes.
    static std::unique_ptr<SyntaxHighlighter> makeAbandonable(const std::atomic<bool>* abandon)
    {
        return std::unique_ptr<SyntaxHighlighter>(new SyntaxHighlighter(SyntaxHighlighter::bundledScriptPath(), abandon));
    }
};

} // namespace morwick
