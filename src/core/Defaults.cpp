#include "core/Defaults.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <signal.h>
#include <unistd.h>

namespace morwick {

namespace {

constexpr QLatin1String SuiteExtension(".conf");

// The settings folder, kept for the exit handler: computed while the process
// is alive and never freed, so it outlives every static destructor.
const QString* exitFolder = nullptr;

QString suiteNameFor(qint64 pid)
{
    return QLatin1String(DefaultsStore::TestSuitePrefix) + QString::number(pid);
}

void removeOwnSuiteAtExit()
{
    // Built from the current process id, so a forked child that exits never
    // removes its parent's suite.
    const QString name = suiteNameFor(::getpid());
    DefaultsStore& store = DefaultsStore::standard();
    if (store.suiteName() == name) {
        store.clear();
        store.sync();
    }
    if (exitFolder)
        QFile::remove(*exitFolder + QLatin1Char('/') + name + SuiteExtension);
}

// A decimal 32-bit integer with an optional sign and nothing else.
std::optional<qint64> parseProcessNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return value;
}

} // namespace

DefaultsStore& Defaults::store()
{
    static DefaultsStore& store = makeStore();
    return store;
}

QString Defaults::testSuiteName()
{
    return suiteNameFor(::getpid());
}

DefaultsStore& Defaults::makeStore()
{
    DefaultsStore& store = DefaultsStore::standard();
    if (!DefaultsStore::hostsTests())
        return store;
    // Every test process starts from an empty store.
    store.clear();
    store.sync();
    sweepSuitesOfDeadHosts(store.suiteName());
    exitFolder = new QString(DefaultsStore::configFolder());
    std::atexit(removeOwnSuiteAtExit);
    return store;
}

void Defaults::sweepSuitesOfDeadHosts(const QString& keeping)
{
    const QString folder = DefaultsStore::configFolder();
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QLatin1String prefix(DefaultsStore::TestSuitePrefix);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (!entry.startsWith(prefix) || !entry.endsWith(SuiteExtension))
            continue;
        const QString suite = entry.chopped(SuiteExtension.size());
        if (suite == keeping)
            continue;
        const std::optional<qint64> pid = parseProcessNumber(QStringView(suite).mid(prefix.size()));
        // kill() with 0 or a negative id would address a process group.
        if (!pid || *pid <= 0)
            continue;
        if (::kill(pid_t(*pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(dir.filePath(entry));
    }
}

} // namespace morwick
