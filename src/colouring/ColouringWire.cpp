/*
 * Lays out questions and answers as bytes and moves them whole over a stream socket. Fields carry
 * no names or types, so whoever reads a message must take them in exactly the order they were
 * written; a change to one side needs the same change on the other. Writer and Reader handle
 * single fields, while send and receive put a length before each message. Socket calls here do not
 * block: when the socket is not ready, the caller's wait, or an endless poll, decides whether to
 * go on.
 */
#include "colouring/ColouringWire.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/types.h>

namespace morwick {

ColouringWire::Writer& ColouringWire::Writer::byte(quint8 value)
{
    m_bytes.append(char(value));
    return *this;
}

ColouringWire::Writer& ColouringWire::Writer::number(qint32 value)
{
    m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

// The length counts UTF-16 units, not bytes: "ab" is written as the number 2 and then four bytes.
ColouringWire::Writer& ColouringWire::Writer::string(QStringView value)
{
    number(qint32(value.size()));
    m_bytes.append(reinterpret_cast<const char*>(value.utf16()), value.size() * qsizetype(sizeof(char16_t)));
    return *this;
}

// Copies the next bytes out and moves past them, or fails for good. Because a failure sticks,
// callers can read a run of fields and test only the last: if it is there, so are those before it.
bool ColouringWire::Reader::take(void* out, qsizetype size)
{
    if (!m_ok || size < 0 || m_bytes.size() - m_at < size) {
        m_ok = false;
        return false;
    }
    std::memcpy(out, m_bytes.constData() + m_at, size_t(size));
    m_at += size;
    return true;
}

std::optional<quint8> ColouringWire::Reader::byte()
{
    quint8 value = 0;
    if (!take(&value, sizeof value))
        return std::nullopt;
    return value;
}

std::optional<qint32> ColouringWire::Reader::number()
{
    qint32 value = 0;
    if (!take(&value, sizeof value))
        return std::nullopt;
    return value;
}

std::optional<QString> ColouringWire::Reader::string()
{
    const std::optional<qint32> length = number();
    // Checked before the string is allocated, so that a corrupt length cannot ask for a huge
    // buffer. A length of 5 needs 10 bytes left in the message.
    if (!length || *length < 0 || m_bytes.size() - m_at < qsizetype(*length) * 2) {
        m_ok = false;
        return std::nullopt;
    }
    QString value(*length, Qt::Uninitialized);
    take(value.data(), qsizetype(*length) * 2);
    return value;
}

QByteArray ColouringWire::supportsQuestion(QStringView language)
{
    return Writer().byte(quint8(Question::supports)).string(language).bytes();
}

// Ends with the text's length, just as Writer::string would write it, so that this head followed
// by textBytes reads back as two ordinary strings.
QByteArray ColouringWire::textQuestionHead(QStringView language, QStringView text)
{
    return Writer().byte(quint8(Question::text)).string(language).number(qint32(text.size())).bytes();
}

// Only a view: the text must stay alive and unchanged until the message is sent.
QByteArrayView ColouringWire::textBytes(QStringView text)
{
    return QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

// The server reads these fields in this order.
QByteArray ColouringWire::chunkQuestion(const IncrementalColouring::Checkpoint& from, int stopAt)
{
    return Writer()
        .byte(quint8(Question::chunk))
        .number(from.offset)
        .number(from.emitStart)
        .string(from.state)
        .number(from.steps)
        .number(stopAt)
        .bytes();
}

QByteArray ColouringWire::reachQuestion(int at)
{
    return Writer().byte(quint8(Question::reach)).number(at).bytes();
}

QByteArray ColouringWire::reachAnswer(int reach)
{
    return Writer().number(reach).bytes();
}

std::optional<int> ColouringWire::readReachAnswer(const QByteArray& answer)
{
    Reader reader(answer);
    const std::optional<qint32> reach = reader.number();
    if (!reach || *reach < 0 || !reader.atEnd())
        return std::nullopt;
    return *reach;
}

QByteArray ColouringWire::chunkAnswer(const std::optional<IncrementalColouring::Chunk>& chunk)
{
    Writer writer;
    if (!chunk)
        return writer.byte(0).bytes();
    writer.byte(1).byte(chunk->uncoloured ? 1 : 0).byte(chunk->stop ? 1 : 0).byte(chunk->readAhead ? 1 : 0);
    // Without a stop, an empty checkpoint is written in its place, so the fields after it are laid
    // out the same either way; the flag above tells the reader whether to use it.
    const IncrementalColouring::Checkpoint stop = chunk->stop.value_or(IncrementalColouring::Checkpoint());
    writer.number(stop.offset).number(stop.emitStart).string(stop.state).number(stop.steps);
    writer.number(qint32(chunk->tokens.size()));
    for (const SyntaxToken& token : chunk->tokens)
        writer.number(qint32(token.location)).number(qint32(token.length)).byte(quint8(token.kind));
    return writer.bytes();
}

std::optional<std::optional<IncrementalColouring::Chunk>> ColouringWire::readChunkAnswer(const QByteArray& answer)
{
    Reader reader(answer);
    const std::optional<quint8> given = reader.byte();
    if (!given || *given > 1)
        return std::nullopt;
    if (*given == 0) {
        if (!reader.atEnd())
            return std::nullopt;
        // Spelled out because a plain nullopt would mean a malformed answer; this is a well-formed
        // answer that holds no chunk.
        return std::optional<IncrementalColouring::Chunk>();
    }
    IncrementalColouring::Chunk chunk;
    const std::optional<quint8> uncoloured = reader.byte();
    const std::optional<quint8> stopped = reader.byte();
    const std::optional<quint8> readAhead = reader.byte();
    IncrementalColouring::Checkpoint stop;
    const std::optional<qint32> offset = reader.number();
    const std::optional<qint32> emitStart = reader.number();
    const std::optional<QString> state = reader.string();
    const std::optional<qint32> steps = reader.number();
    const std::optional<qint32> count = reader.number();
    // The count is the last of these reads, so its presence makes it sound to look into all the
    // others.
    if (!count || *count < 0 || *uncoloured > 1 || *stopped > 1 || *readAhead > 1)
        return std::nullopt;
    chunk.uncoloured = *uncoloured == 1;
    chunk.readAhead = *readAhead == 1;
    if (*stopped == 1)
        chunk.stop = IncrementalColouring::Checkpoint{*offset, *emitStart, *state, *steps};
    // Each token takes nine bytes: a count the message cannot hold is refused
    // before anything is reserved for it.
    if (qint64(*count) * 9 > answer.size())
        return std::nullopt;
    // The bound above is measured against the whole answer: 100 bytes allow a count of 11 (99
    // bytes) but not 12 (108). The header takes some of those bytes too, so the reads below can
    // still run out, and then the answer is refused.
    chunk.tokens.reserve(*count);
    for (qint32 index = 0; index < *count; ++index) {
        const std::optional<qint32> location = reader.number();
        const std::optional<qint32> length = reader.number();
        const std::optional<quint8> kind = reader.byte();
        // The upper bound takes attribute as the highest kind; a kind added after it would be
        // refused here until this check is changed.
        if (!kind || *location < 0 || *length <= 0 || *kind > quint8(SyntaxKind::attribute))
            return std::nullopt;
        chunk.tokens.append(SyntaxToken{*location, *length, SyntaxKind(*kind)});
    }
    if (!reader.atEnd())
        return std::nullopt;
    return std::optional<IncrementalColouring::Chunk>(std::move(chunk));
}

namespace {

// Waits as long as it takes.
bool waitForever(int socket, short events)
{
    pollfd ready{socket, events, 0};
    for (;;) {
        const int polled = ::poll(&ready, 1, -1);
        // A signal only restarts the poll. A hang-up or an error on the socket also counts as
        // ready, and the send or receive that follows then reports it.
        if (polled >= 0 || errno != EINTR)
            return polled > 0;
    }
}

// Writes every byte of the parts, in order.
bool sendAll(int socket, iovec* parts, int count, const ColouringWire::Wait& wait)
{
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        // MSG_DONTWAIT makes a full socket return at once, so that the wait below can apply a
        // deadline; MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
        ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait(socket, POLLOUT))
                continue;
            return false;
        }
        // The kernel may take only some of the bytes. With parts of 4 and 10 bytes and 6 sent, the
        // first part is dropped and the second moves on by 2, leaving 8. An empty part is dropped
        // here as well, since its length of 0 is always reached. The caller's array is changed on
        // the way.
        while (count > 0 && size_t(sent) >= parts->iov_len) {
            sent -= ssize_t(parts->iov_len);
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + sent;
            parts->iov_len -= size_t(sent);
        }
    }
    return true;
}

bool receiveAll(int socket, char* data, qsizetype size, const ColouringWire::Wait& wait)
{
    while (size > 0) {
        const ssize_t got = ::recv(socket, data, size_t(size), MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait(socket, POLLIN))
                continue;
            return false;
        }
        // As size is above zero here, 0 means that the peer closed its end, even if part of the
        // message had already come.
        if (got == 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

} // namespace

bool ColouringWire::send(int socket, QByteArrayView head, QByteArrayView tail, const Wait& wait)
{
    if (head.size() + tail.size() > maximumMessage)
        return false;
    quint32 length = quint32(head.size() + tail.size());
    iovec parts[] = {{&length, sizeof length},
                     {const_cast<char*>(head.data()), size_t(head.size())},
                     {const_cast<char*>(tail.data()), size_t(tail.size())}};
    return sendAll(socket, parts, 3, wait ? wait : Wait(waitForever));
}

std::optional<QByteArray> ColouringWire::receive(int socket, const Wait& wait)
{
    // The conditional makes a Wait of its own in either case, and binding it to the reference
    // keeps it alive until the function returns.
    const Wait& waiting = wait ? wait : Wait(waitForever);
    quint32 length = 0;
    if (!receiveAll(socket, reinterpret_cast<char*>(&length), sizeof length, waiting)
        || length > quint64(maximumMessage))
        return std::nullopt;
    // The length was checked against the maximum before this allocation. A length of 0 gives an
    // empty message, which is not the same as nothing.
    QByteArray message(qsizetype(length), Qt::Uninitialized);
    if (!receiveAll(socket, message.data(), message.size(), waiting))
        return std::nullopt;
    return message;
}

} // namespace morwick
