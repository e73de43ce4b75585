#pragma once

// The background colouring worker's colouring process, and the program it
// runs: the real one, or one that fails as a test wants
// (support/FaultyColouringProgram.cpp).

#include "syntax/BackgroundHighlighter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morwick {

struct BackgroundHighlighterTestAccess {
    // The running colouring process's id; 0 when there is none.
    static pid_t processId() { return BackgroundHighlighter::shared().m_colouring.processId(); }
    // How long requests pause before the process ends, as the editor has it.
    static int defaultIdleEnd() { return BackgroundHighlighter::idleEnd; }
    // How long requests pause before the process ends.
    static void setIdleEnd(int milliseconds)
    {
        BackgroundHighlighter& worker = BackgroundHighlighter::shared();
        QMutexLocker lock(&worker.m_mutex);
        worker.m_idleEnd = milliseconds;
        worker.m_wake.wakeAll();
    }
    // How many requests wait, to be coloured or tried again.
    static int waiting()
    {
        BackgroundHighlighter& worker = BackgroundHighlighter::shared();
        QMutexLocker lock(&worker.m_mutex);
        return int(worker.m_queue.size() + worker.m_retries.size());
    }
    // Colours with `program` within `limits` from the next request on (the
    // running process ends then).
    static void useProgram(const QByteArray& program, const ColouringProcess::Limits& limits)
    {
        BackgroundHighlighter& worker = BackgroundHighlighter::shared();
        QMutexLocker lock(&worker.m_mutex);
        worker.m_nextProgram = BackgroundHighlighter::Program{program, limits};
        worker.m_wake.wakeAll();
    }
};

namespace test {

// While it lives, the worker colours with the faulty program under the name
// `colouring-<mode>`, whose first stretch of a text marked "MORWICK-FAULT"
// fails that way ("silent", "exits", "swells", "garbage"), within `limits`;
// afterwards with the real program again.
class FaultyColouringProgram {
public:
    FaultyColouringProgram(const QString& mode, const ColouringProcess::Limits& limits)
        : m_path(m_folder.filePath(QStringLiteral("colouring-") + mode))
    {
        EXPECT_TRUE(QFile::link(QStringLiteral(MORWICK_FAULTY_COLOURING), m_path));
        BackgroundHighlighterTestAccess::useProgram(QFile::encodeName(m_path), limits);
    }
    ~FaultyColouringProgram()
    {
        BackgroundHighlighterTestAccess::useProgram(ColouringProcess::besideThisProgram(), ColouringProcess::Limits());
    }
    FaultyColouringProgram(const FaultyColouringProgram&) = delete;
    FaultyColouringProgram& operator=(const FaultyColouringProgram&) = delete;

    // How many times the program was started.
    int starts() const
    {
        QFile log(m_path + QStringLiteral(".starts"));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

} // namespace test
} // namespace morwick
