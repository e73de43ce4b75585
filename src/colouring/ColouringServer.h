#pragma once

#include "colouring/IncrementalColouring.h"

#include <QByteArray>

namespace morwick {

class SyntaxHighlighter;

// The colouring process's side of ColouringWire: answers each question with
// its highlighter. The text of the last text question is the one later
// stretches colour and reaches are found in; a stretch asked for before any
// text is answered with none, a reach with the text's start, and a question
// it cannot read with nothing.
class ColouringServer {
public:
    explicit ColouringServer(const SyntaxHighlighter& highlighter) : m_highlighter(highlighter) {}

    // The answer to one question; empty when the question cannot be read
    // (the editor then hears nothing and gives up on the process).
    QByteArray answer(const QByteArray& question);

    // Answers the questions that come in on `socket` until it closes.
    void serve(int socket);

private:
    const SyntaxHighlighter& m_highlighter;
    qsizetype m_textLength = 0;
    IncrementalColouring::ColourChunk m_colourChunk;
    IncrementalColouring::FindReach m_findReach;
};

} // namespace morwick
