// The colouring process: the editor's colouring engine, apart from the
// editor (colouring/ColouringProcess). It answers the questions that come
// in on its socket 3 and ends when the socket closes.
#include "colouring/ColouringServer.h"
#include "colouring/SyntaxHighlighter.h"

#include <unistd.h>

int main()
{
    const morwick::SyntaxHighlighter highlighter(morwick::SyntaxHighlighter::bundledScriptPath());
    morwick::ColouringServer(highlighter).serve(3);
    // Nothing is left to save: the engine's teardown would only cost time.
    ::_exit(0);
}
