#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <functional>
#include <memory>

namespace morwick {

class TextStorage;

// Turns the unsaved texts of live documents into UTF-8 for the session, a
// slice per event-loop turn on the main thread, so that no turn holds up
// the user for long. Each text is read where it lies, through its storage,
// never copied: a copy would make the next keystroke copy the whole text
// again. The UTF-8 goes into a buffer whose pages are mapped ahead on
// helper threads, so a slice is the conversion alone. When a text is edited
// or its document goes before it is converted, the work is given up: the
// part converted would belong to another text than the rest. Main thread
// only.
class SessionTextEncoder final : public QObject {
    Q_OBJECT
public:
    // UTF-16 units converted per turn (a few milliseconds at most, with the
    // pages' first use); a text up to this length is converted at once.
    static constexpr qsizetype sliceLength = 64 * 1024;

    struct Source {
        QString scratchID;
        QPointer<const TextStorage> storage;
        quint64 editCount = 0; // the storage's, when the text was named
    };
    struct Encoded {
        QString scratchID;
        QByteArray bytes;
        quint64 editCount = 0;
    };

    // Starts on the next turn. `finished` gets every text, in the order of
    // `sources`; `abandoned` is called instead when a text changed or went.
    // Neither is called after cancel() or destruction; either may destroy
    // the encoder.
    SessionTextEncoder(QList<Source> sources, std::function<void(QList<Encoded>)> finished,
                       std::function<void()> abandoned, QObject* parent = nullptr);
    ~SessionTextEncoder() override;

    // Stops at once, calling nothing.
    void cancel();
    bool isRunning() const { return m_timer.isActive(); }
    // UTF-16 units converted so far, of every text.
    qsizetype converted() const;

    // The whole text at once, through the same buffer (the synchronous save).
    static QByteArray encode(QStringView text);
    // Where a slice that starts at `from` ends: `length` units on, moved past
    // the low half of a surrogate pair it would cut, or the text's end.
    static qsizetype sliceEnd(QStringView text, qsizetype from, qsizetype length);

private:
    // The UTF-8 of one text as it is made, its pages mapped ahead.
    class Buffer;

    void step();

    QList<Source> m_sources;
    std::function<void(QList<Encoded>)> m_finished;
    std::function<void()> m_abandoned;
    QTimer m_timer;
    QList<Encoded> m_encoded;
    qsizetype m_current = 0; // index into m_sources
    qsizetype m_convertedBefore = 0; // units of the texts before it
    std::unique_ptr<Buffer> m_buffer; // of the current text
};

} // namespace morwick
