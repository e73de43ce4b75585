#pragma once

// Helpers shared by the document tests: counting change signals, running the
// deferred work of the main queue, and fixture files in a temporary folder.
#include "core/Document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable failures: texts as UTF-8, ranges as {loc, len}.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace morwick {

inline void PrintTo(const Range& range, std::ostream* os)
{
    *os << '{' << range.loc << ", " << range.len << '}';
}

// Counts the emissions of one signal of one document.
class PostCounter {
public:
    PostCounter(const Document& document, void (Document::*signal)())
    {
        QObject::connect(&document, signal, &m_context, [this] { ++m_count; });
    }
    int count() const { return m_count; }
    int take()
    {
        const int n = m_count;
        m_count = 0;
        return n;
    }

private:
    QObject m_context;
    int m_count = 0;
};

inline PostCounter didChangeCounter(const Document& document)
{
    return PostCounter(document, &Document::didChange);
}

// Runs what the main queue has pending (the work after an edit, the close of
// the undo manager's implicit group).
inline void runPendingWork()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace morwick
