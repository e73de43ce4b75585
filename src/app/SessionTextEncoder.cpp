#include "app/SessionTextEncoder.h"

#include "core/LargeBuffer.h"
#include "textmodel/TextStorage.h"

#include <QStringEncoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace morwick {

namespace {

// The most UTF-8 bytes one UTF-16 unit becomes (a pair of two becomes four).
constexpr qsizetype MostBytesPerUnit = 3;

char* appendUtf8(char* out, QStringView text)
{
    // Stateless: slices never cut a pair, so each converts whole.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return encoder.appendToBuffer(out, text);
}

} // namespace

class SessionTextEncoder::Buffer {
public:
    // For a text of `units` UTF-16 units. Pages never written cost nothing.
    // Converted a slice per turn, the buffer keeps small pages: a large page
    // made ready where the helpers have not been yet would hold up its turn
    // far longer than a slice. Converted at once, large pages are quicker.
    Buffer(qsizetype units, bool atOnce)
        : m_bytes(units * MostBytesPerUnit, Qt::Uninitialized)
    {
        if (atOnce)
            LargeBuffer::preferLargePages(m_bytes.data(), size_t(m_bytes.size()));
        m_populator.emplace(m_bytes.data(), size_t(m_bytes.size()));
    }

    qsizetype converted() const { return m_converted; }

    // Converts the next slice of `text`, which starts where the last ended.
    void convertSlice(QStringView text, qsizetype length)
    {
        const qsizetype end = sliceEnd(text, m_converted, length);
        m_written = appendUtf8(m_bytes.data() + m_written, text.sliced(m_converted, end - m_converted)) - m_bytes.data();
        m_converted = end;
        m_populator->reached(size_t(m_written));
    }

    QByteArray finish()
    {
        m_populator.reset();
        m_bytes.truncate(m_written); // keeps the block: no copy
        return std::exchange(m_bytes, QByteArray());
    }

private:
    QByteArray m_bytes;
    qsizetype m_written = 0;   // bytes
    qsizetype m_converted = 0; // units of the text
    std::optional<LargeBuffer::Populator> m_populator;
};

SessionTextEncoder::SessionTextEncoder(QList<Source> sources, std::function<void(QList<Encoded>)> finished,
                                       std::function<void()> abandoned, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_finished(std::move(finished)), m_abandoned(std::move(abandoned))
{
    m_encoded.reserve(m_sources.size());
    // A zero timer fires once per turn, after the events waiting: typing
    // goes first.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SessionTextEncoder::step);
    m_timer.start();
}

SessionTextEncoder::~SessionTextEncoder() = default;

void SessionTextEncoder::cancel()
{
    m_timer.stop();
    m_buffer.reset();
    m_encoded.clear();
}

qsizetype SessionTextEncoder::converted() const
{
    return m_convertedBefore + (m_buffer ? m_buffer->converted() : 0);
}

qsizetype SessionTextEncoder::sliceEnd(QStringView text, qsizetype from, qsizetype length)
{
    qsizetype end = std::min(text.size(), from + std::max<qsizetype>(length, 1));
    if (end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
        ++end;
    return end;
}

QByteArray SessionTextEncoder::encode(QStringView text)
{
    if (text.size() <= sliceLength)
        return text.toUtf8();
    Buffer buffer(text.size(), true);
    while (buffer.converted() < text.size())
        buffer.convertSlice(text, sliceLength);
    return buffer.finish();
}

void SessionTextEncoder::step()
{
    if (m_current >= m_sources.size()) {
        m_timer.stop();
        const auto finished = m_finished;
        finished(std::exchange(m_encoded, {}));
        return;
    }
    const Source& source = m_sources.at(m_current);
    if (!source.storage || source.storage->editCount() != source.editCount) {
        cancel();
        const auto abandoned = m_abandoned;
        abandoned();
        return;
    }
    const QString& text = source.storage->string();
    if (!m_buffer)
        m_buffer = std::make_unique<Buffer>(text.size(), false);
    m_buffer->convertSlice(text, sliceLength);
    if (m_buffer->converted() < text.size())
        return;
    m_encoded.append(Encoded{source.scratchID, m_buffer->finish(), source.editCount});
    m_convertedBefore += m_buffer->converted();
    m_buffer.reset();
    ++m_current;
}

} // namespace morwick
