/*
 * Turns the bytes of a question into the bytes of its answer by way of the highlighter, in a loop
 * that reads from a socket and writes back to it. A text question leaves two functions and a
 * length behind, which later chunk and reach questions use, so the order of questions matters. A
 * question that cannot be read gives an empty answer, which ends the loop; a readable one that
 * names a place outside the text still gets a proper answer.
 */
#include "colouring/ColouringServer.h"

#include "colouring/ColouringWire.h"
#include "colouring/SyntaxHighlighter.h"

namespace morwick {

QByteArray ColouringServer::answer(const QByteArray& question)
{
    ColouringWire::Reader reader(question);
    const std::optional<quint8> kind = reader.byte();
    if (!kind)
        return {};
    switch (ColouringWire::Question(*kind)) {
    case ColouringWire::Question::supports: {
        const std::optional<QString> language = reader.string();
        if (!language || !reader.atEnd())
            return {};
        return ColouringWire::Writer().byte(m_highlighter.supports(*language) ? 1 : 0).bytes();
    }
    case ColouringWire::Question::text: {
        const std::optional<QString> language = reader.string();
        const std::optional<QString> text = reader.string();
        // A failed read makes every later one fail, so a text that was read means the language was
        // too. The chunk question checks only its last field for the same reason.
        if (!text || !reader.atEnd())
            return {};
        IncrementalColouring::Colourers colourers = m_highlighter.colourers(*text, *language);
        m_colourChunk = std::move(colourers.colourChunk);
        m_findReach = std::move(colourers.findReach);
        m_textLength = text->size();
        return ColouringWire::Writer().byte(1).bytes();
    }
    case ColouringWire::Question::chunk: {
        IncrementalColouring::Checkpoint from;
        const std::optional<qint32> offset = reader.number();
        const std::optional<qint32> emitStart = reader.number();
        const std::optional<QString> state = reader.string();
        const std::optional<qint32> steps = reader.number();
        const std::optional<qint32> stopAt = reader.number();
        if (!stopAt || !reader.atEnd())
            return {};
        from = IncrementalColouring::Checkpoint{*offset, *emitStart, *state, *steps};
        // In a text of 10 units, offset 10 (its end) is accepted and 11 is not; emitStart may
        // equal the offset but not pass it. A refusal is sent as an answer without a chunk, so the
        // loop goes on.
        if (!m_colourChunk || from.offset < 0 || from.offset > m_textLength || from.emitStart < 0
            || from.emitStart > from.offset)
            return ColouringWire::chunkAnswer(std::nullopt);
        return ColouringWire::chunkAnswer(m_colourChunk(from, *stopAt));
    }
    case ColouringWire::Question::reach: {
        const std::optional<qint32> at = reader.number();
        if (!at || !reader.atEnd())
            return {};
        // Without a text, or asked of a place outside it, the answer is
        // its start: no stretch is taken as left alone.
        if (!m_findReach || *at < 0 || *at > m_textLength)
            return ColouringWire::reachAnswer(0);
        const std::optional<int> reach = m_findReach(*at);
        return ColouringWire::reachAnswer(reach.value_or(0));
    }
    }
    // Reached when the kind byte names no question, since the cast to the enum accepts any byte.
    return {};
}

void ColouringServer::serve(int socket)
{
    while (const std::optional<QByteArray> question = ColouringWire::receive(socket)) {
        const QByteArray reply = answer(*question);
        if (reply.isEmpty() || !ColouringWire::send(socket, reply))
            return;
    }
}

} // namespace morwick
