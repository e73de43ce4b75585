#pragma once

#include "colouring/IncrementalColouring.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace morwick {

// The messages between the editor and its colouring process, over a stream
// socket: each message is its length (four bytes) and that many bytes. Both
// ends are the same build on the same machine, so numbers go in the
// machine's own order. A question is a kind byte and its arguments; each
// question has one answer:
// - supports(language): one byte, whether the script has that grammar;
// - text(language, text): one byte, 1; later stretches colour this text;
// - chunk(from, stopAt): a stretch of the last text (IncrementalColouring);
// - reach(at): a number, how far back a search of the script can have read
//   up to `at` in the last text (IncrementalColouring::FindReach).
class ColouringWire {
public:
    enum class Question : quint8 { supports = 1, text = 2, chunk = 3, reach = 4 };

    // No message is longer: a text is at most a few hundred thousand units.
    static constexpr qsizetype maximumMessage = qsizetype(64) << 20;

    // Builds a message.
    class Writer {
    public:
        Writer& byte(quint8 value);
        Writer& number(qint32 value);
        Writer& string(QStringView value);
        const QByteArray& bytes() const { return m_bytes; }

    private:
        QByteArray m_bytes;
    };

    // Reads a message front to back; a read past its end, or a length that
    // does not fit, fails it and every read after it.
    class Reader {
    public:
        explicit Reader(QByteArray bytes) : m_bytes(std::move(bytes)) {}
        std::optional<quint8> byte();
        std::optional<qint32> number();
        std::optional<QString> string();
        bool atEnd() const { return m_ok && m_at == m_bytes.size(); }

    private:
        bool take(void* out, qsizetype size);
        QByteArray m_bytes;
        qsizetype m_at = 0;
        bool m_ok = true;
    };

    static QByteArray supportsQuestion(QStringView language);
    // A text question's bytes up to the text's own, which follow it in the
    // message (textBytes), so that a long text is not copied to be sent.
    static QByteArray textQuestionHead(QStringView language, QStringView text);
    static QByteArrayView textBytes(QStringView text);
    static QByteArray chunkQuestion(const IncrementalColouring::Checkpoint& from, int stopAt);
    static QByteArray reachQuestion(int at);

    // A stretch's answer: the chunk, or none when the pass stopped.
    static QByteArray chunkAnswer(const std::optional<IncrementalColouring::Chunk>& chunk);
    // Nothing when the answer is not a well-formed chunk answer; else the
    // chunk or its absence.
    static std::optional<std::optional<IncrementalColouring::Chunk>> readChunkAnswer(const QByteArray& answer);
    // A reach's answer: the place.
    static QByteArray reachAnswer(int reach);
    // Nothing when the answer is not a well-formed reach answer.
    static std::optional<int> readReachAnswer(const QByteArray& answer);

    // Waits until `socket` is ready for `events` (POLLIN or POLLOUT); false
    // gives up. None waits as long as it takes.
    using Wait = std::function<bool(int socket, short events)>;

    // Writes one message whole, of `head` and then `tail` (a closed peer is
    // a failure, never a signal); whether it was. While the socket cannot
    // take more, `wait` waits.
    static bool send(int socket, QByteArrayView head, QByteArrayView tail = {}, const Wait& wait = {});
    // Reads one message whole; nothing at the end of the stream, on an
    // error, when the length is over the maximum, or when `wait` gives up.
    static std::optional<QByteArray> receive(int socket, const Wait& wait = {});
};

} // namespace morwick
