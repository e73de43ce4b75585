#include "app/SessionStore.h"

#include "core/LocalizedError.h"
#include "core/TextFileError.h"
#include "core/TextFormat.h"
#include "platform/DefaultsStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace morwick::SessionStore {

namespace {

const QString sessionFileName = QStringLiteral("session.json");
const QString scratchFolderName = QStringLiteral("scratch");

QString testFolder;

void removeTestFolder()
{
    QDir(testFolder).removeRecursively();
}

QString workOutDirectory()
{
    if (DefaultsStore::hostsTests()) {
        testFolder = QDir::tempPath() + QStringLiteral("/com.morwick.macos.tests.session.")
            + QString::number(QCoreApplication::applicationPid());
        removeTestFolder();
        std::atexit(removeTestFolder);
        return testFolder;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/Morwick");
}

QString scratchFolder()
{
    return directory() + QLatin1Char('/') + scratchFolderName;
}

QString fileNameForm(QString scratchID)
{
    return scratchID.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
}

// Creates the scratch folder and any missing parent; an existing folder is
// no failure. Returns the reason on failure.
std::optional<QString> makeScratchFolder()
{
    const QString folder = scratchFolder();
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return std::nullopt;
    return QStringLiteral("cannot create the folder ") + folder;
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path + QStringLiteral(": ") + file.errorString();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return path + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
}

std::optional<QString> writeTexts(const ScratchTexts& scratch)
{
    for (auto entry = scratch.begin(); entry != scratch.end(); ++entry) {
        if (std::optional<QString> failure = writeAtomically(scratchFilePath(entry.key()), entry.value().toUtf8()))
            return failure;
    }
    return std::nullopt;
}

void log(const QString& prefix, const QString& reason)
{
    qWarning().noquote() << prefix + reason;
}

// Deletes every entry of the scratch folder whose name without its last
// extension is the file-name form of no kept identifier.
void sweepScratch(const QSet<QString>& keeping)
{
    QSet<QString> kept;
    for (const QString& id : keeping)
        kept.insert(fileNameForm(id));
    const QDir folder(scratchFolder());
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot < 0 ? entry : entry.left(dot);
        if (kept.contains(stem))
            continue;
        const QString path = folder.filePath(entry);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

} // namespace

QString directory()
{
    static const QString folder = workOutDirectory();
    return folder;
}

QString sessionFilePath()
{
    return directory() + QLatin1Char('/') + sessionFileName;
}

QString scratchFilePath(const QString& scratchID)
{
    return scratchFolder() + QLatin1Char('/') + fileNameForm(scratchID) + QStringLiteral(".txt");
}

void save(const SessionRecord& record, const ScratchTexts& scratch)
{
    const QString prefix = QStringLiteral("Morwick: could not write session — ");
    if (std::optional<QString> failure = makeScratchFolder())
        return log(prefix, *failure);
    if (std::optional<QString> failure = writeTexts(scratch))
        return log(prefix, *failure);
    QString encodingFailure;
    const std::optional<QByteArray> json = SessionRecord::encode(record, &encodingFailure);
    if (!json)
        return log(prefix, encodingFailure);
    if (std::optional<QString> failure = writeAtomically(sessionFilePath(), *json))
        return log(prefix, *failure);
    sweepScratch(record.referencedScratchIDs());
}

void writeScratch(const ScratchTexts& scratch)
{
    if (scratch.isEmpty())
        return;
    const QString prefix = QStringLiteral("Morwick: could not hold unsaved text — ");
    if (std::optional<QString> failure = makeScratchFolder())
        return log(prefix, *failure);
    if (std::optional<QString> failure = writeTexts(scratch))
        log(prefix, *failure);
}

void clear()
{
    QFile::remove(sessionFilePath());
    QDir(scratchFolder()).removeRecursively();
}

std::optional<QString> readScratch(const QString& scratchID)
{
    const QString path = scratchFilePath(scratchID);
    QByteArray bytes;
    try {
        TextFormat::refuseIfTooLarge(path);
        bytes = TextFormat::readBytes(path);
    } catch (const TextFileError& error) {
        // Too large to take back, but still the user's text: out of the
        // sweep's way.
        setAside(path, QString::fromUtf8(error.what()));
        return std::nullopt;
    } catch (const LocalizedError&) {
        return std::nullopt;
    }
    // Lossy on purpose: a text with a bad byte is still the user's text.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return QString(decoder(bytes));
}

SessionFile readSessionFile()
{
    const QString path = sessionFilePath();
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT)
        return {};
    SessionFile file;
    try {
        TextFormat::refuseIfTooLarge(path);
        file.bytes = TextFormat::readBytes(path);
        file.state = SessionFile::State::read;
    } catch (const LocalizedError& error) {
        file.state = SessionFile::State::unreadable;
        file.failure = QString::fromUtf8(error.what());
    }
    return file;
}

std::optional<QString> setAside(const QString& path, const QString& reason)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = directory() + QLatin1Char('/') + QFileInfo(path).fileName() + QStringLiteral(".damaged-") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A rename moves a pipe or a link as it is, without opening it.
    if (!QFile::rename(path, target)) {
        log(QStringLiteral("Morwick: could not set aside ") + path + QStringLiteral(" — "), reason);
        return std::nullopt;
    }
    log(QStringLiteral("Morwick: set aside ") + path + QStringLiteral(" as ") + target + QStringLiteral(" — "), reason);
    return target;
}

QStringList scratchIDsOnDisk()
{
    QStringList ids;
    const QStringList entries = QDir(scratchFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QString id = entry.chopped(4);
        // Only a name the naming rule makes leads back to its own file.
        if (!id.isEmpty() && fileNameForm(id) == id)
            ids.append(id);
    }
    return ids;
}

} // namespace morwick::SessionStore
