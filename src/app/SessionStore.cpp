#include "app/SessionStore.h"

#include "app/SessionSaveQueue.h"
#include "app/SessionTextEncoder.h"
#include "core/LocalizedError.h"
#include "core/TextFormat.h"
#include "platform/FileReplacement.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"
#include "textmodel/TextStorage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <dirent.h>
#include <sys/stat.h>
#include <system_error>

namespace morwick::SessionStore {

namespace {

const QString sessionFileName = QStringLiteral("session.json");
const QString scratchFolderName = QStringLiteral("scratch");

} // namespace

QString usualDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/Morwick");
}

namespace {

// The largest scratch file taken back: the UTF-8 of the longest text a
// file at the opening limit can give (a UTF-16 unit takes at most three
// bytes), so that every text the editor held from a file comes back.
constexpr qint64 scratchSizeLimit = 3 * TextFormat::maximumFileSize;

// Where the scratch files too large to take back went since the window last
// asked.
QStringList& setAsideTexts()
{
    static QStringList paths;
    return paths;
}

// The names of the text files of a scratch folder ("*.txt", any other dots
// included), by their bytes, in byte order; none when it cannot be read.
QList<QByteArray> textFileNames(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name.size() > 4 && name.endsWith(".txt"))
                names.append(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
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
    return FileReplacement::replace(path, bytes);
}

// ---- Who hears of a failed save

std::function<void(const WriteProblem&)>& problemObserver()
{
    static std::function<void(const WriteProblem&)> observer;
    return observer;
}

// Counts the observers set, so that a problem is told only to the observer
// that was there when the save failed, never to one set after it.
std::atomic<quint64>& observerCount()
{
    static std::atomic<quint64> count{0};
    return count;
}

// Tells the observer on the main thread, whichever thread failed.
void tellOfProblem(const WriteProblem& problem)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    const quint64 heardBy = observerCount().load();
    QMetaObject::invokeMethod(
        application,
        [problem, heardBy] {
            if (observerCount().load() != heardBy)
                return;
            if (const std::function<void(const WriteProblem&)> observer = problemObserver())
                observer(problem);
        },
        Qt::QueuedConnection);
}

// ---- Whether the session keeps its texts

// Why the last write of the session failed; none once a whole save went
// through. Shared with the worker thread.
struct Health {
    std::mutex mutex;
    std::optional<QString> failure;
    // A failed save was told since the last save that went through.
    bool told = false;
};

Health& health()
{
    static Health state;
    return state;
}

void noteFailure(const QString& reason)
{
    Health& state = health();
    std::lock_guard lock(state.mutex);
    state.failure = reason;
}

void noteWholeSave()
{
    Health& state = health();
    std::lock_guard lock(state.mutex);
    state.failure.reset();
    state.told = false;
}

// A save failed: remembered, and told once.
void noteFailedSave(const WriteProblem& problem)
{
    Health& state = health();
    bool tell = false;
    {
        std::lock_guard lock(state.mutex);
        state.failure = problem.reason;
        tell = !std::exchange(state.told, true);
    }
    if (tell)
        tellOfProblem(problem);
}

// ---- What the scratch files hold

// The version of its text each scratch file was last written with: a live
// document's edit count, or `fixedText` for a text that never changes under
// its identifier. Shared with the worker thread.
constexpr quint64 fixedText = ~quint64(0);

struct WrittenVersions {
    std::mutex mutex;
    QHash<QString, quint64> byID;
};

WrittenVersions& written()
{
    static WrittenVersions versions;
    return versions;
}

std::optional<quint64> writtenVersion(const QString& scratchID)
{
    WrittenVersions& versions = written();
    std::lock_guard lock(versions.mutex);
    const auto found = versions.byID.constFind(scratchID);
    return found == versions.byID.constEnd() ? std::nullopt : std::optional<quint64>(*found);
}

// The file of `scratchID` now holds `version`; none: a text of no known
// version.
void noteWritten(const QString& scratchID, std::optional<quint64> version)
{
    WrittenVersions& versions = written();
    std::lock_guard lock(versions.mutex);
    if (version)
        versions.byID.insert(scratchID, *version);
    else
        versions.byID.remove(scratchID);
}

// The scratch identifiers whose texts were discarded (closed with Don't Save,
// saved to their files, taken over by a newer scratch text): the only files
// a sweep deletes. Shared with the worker thread.
struct DiscardedTexts {
    std::mutex mutex;
    QSet<QString> ids;
};

DiscardedTexts& discarded()
{
    static DiscardedTexts texts;
    return texts;
}

// The discarded identifiers a save that keeps `keeping` may sweep; a kept
// one is in use again and no longer discarded.
QSet<QString> takeSweepable(const QSet<QString>& keeping)
{
    DiscardedTexts& texts = discarded();
    std::lock_guard lock(texts.mutex);
    texts.ids.subtract(keeping);
    return texts.ids;
}

void noteSwept(const QSet<QString>& swept)
{
    DiscardedTexts& texts = discarded();
    std::lock_guard lock(texts.mutex);
    texts.ids.subtract(swept);
}

void forgetWritten(const std::function<bool(const QString& scratchID)>& gone)
{
    WrittenVersions& versions = written();
    std::lock_guard lock(versions.mutex);
    versions.byID.removeIf([&](const auto& entry) { return gone(entry.key()); });
}

// ---- Saves

// A save with its texts converted, ready to be written on any thread.
struct EncodedSave {
    struct Text {
        QString scratchID;
        QByteArray bytes;
        std::optional<quint64> version;
    };
    QList<Text> texts;
    // Scratch identifier -> the version its file must still hold.
    QHash<QString, quint64> unchanged;
    // None when the record cannot be encoded: the texts are still written.
    std::optional<QByteArray> json;
    QString encodingFailure;
    QSet<QString> keeping;
    // The discarded texts this save deletes once the file no longer names
    // them.
    QSet<QString> sweepable;
};

enum class Outcome { written, failed, stale };

void log(const QString& prefix, const QString& reason)
{
    qWarning().noquote() << prefix + reason;
}

// Why the text could not be written, as the system says it; none when it
// was. The log line names its file.
std::optional<QString> writeText(const EncodedSave::Text& text, const QString& logPrefix)
{
    const QString path = scratchFilePath(text.scratchID);
    if (const int error = FileReplacement::replaceFile(path, text.bytes)) {
        // The file is as it was.
        const QString reason = systemErrorText(error);
        log(logPrefix, NativePath::displayed(path) + QStringLiteral(": ") + reason);
        return reason;
    }
    noteWritten(text.scratchID, text.version);
    return std::nullopt;
}

// Deletes the scratch file of every discarded text that no kept identifier
// shares a file name with. A file the sweep was not told about stays: a text
// no record names is still the user's text.
void sweepScratch(const QSet<QString>& keeping, const QSet<QString>& sweepable)
{
    QSet<QString> kept;
    for (const QString& id : keeping)
        kept.insert(fileNameForm(id));
    QSet<QString> swept;
    for (const QString& id : sweepable) {
        if (kept.contains(fileNameForm(id)))
            continue;
        const QString path = scratchFilePath(id);
        if (QFile::remove(path) || (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()))
            swept.insert(id);
    }
    forgetWritten([&](const QString& id) { return swept.contains(id); });
    noteSwept(swept);
}

// Writes the texts, then "session.json", then sweeps; the first failure
// ends the save, and every file stays as it was before that write. Stale,
// writing nothing, when a file to be left as it was no longer holds its
// version.
Outcome writeSave(const EncodedSave& save)
{
    const QString logPrefix = QStringLiteral("Morwick: could not write session — ");
    const auto fail = [&logPrefix](const QString& reason) {
        log(logPrefix, reason);
        noteFailedSave({reason, std::nullopt});
        return Outcome::failed;
    };
    if (std::optional<QString> failure = makeScratchFolder())
        return fail(*failure);
    for (auto entry = save.unchanged.begin(); entry != save.unchanged.end(); ++entry) {
        if (writtenVersion(entry.key()) != entry.value() || !QFileInfo(scratchFilePath(entry.key())).isFile()) {
            noteWritten(entry.key(), std::nullopt);
            return Outcome::stale;
        }
    }
    for (const EncodedSave::Text& text : save.texts) {
        if (std::optional<QString> reason = writeText(text, logPrefix)) {
            noteFailedSave({*reason, text.scratchID});
            return Outcome::failed;
        }
    }
    if (!save.json)
        return fail(save.encodingFailure);
    if (std::optional<QString> failure = writeAtomically(sessionFilePath(), *save.json))
        return fail(*failure);
    sweepScratch(save.keeping, save.sweepable);
    noteWholeSave();
    return Outcome::written;
}

// A save with its record encoded (when it can be) and none of its texts yet.
std::shared_ptr<EncodedSave> encodedRecord(const SessionRecord& record)
{
    auto save = std::make_shared<EncodedSave>();
    save->json = SessionRecord::encode(record, &save->encodingFailure);
    save->keeping = record.referencedScratchIDs();
    save->sweepable = takeSweepable(save->keeping);
    return save;
}

// The texts of `texts` that their scratch files do not hold as they stand,
// converted. Only while nothing else writes: what is on disk now is what
// the writing finds.
QList<EncodedSave::Text> textsNotOnDisk(const SaveTexts& texts)
{
    const auto onDisk = [](const QString& scratchID, quint64 version) {
        return writtenVersion(scratchID) == version && QFileInfo(scratchFilePath(scratchID)).isFile();
    };
    QList<EncodedSave::Text> missing;
    for (auto entry = texts.live.begin(); entry != texts.live.end(); ++entry) {
        const quint64 version = entry.value()->editCount();
        if (!onDisk(entry.key(), version))
            missing.append({entry.key(), SessionTextEncoder::encode(entry.value()->string()), version});
    }
    for (auto entry = texts.fixed.begin(); entry != texts.fixed.end(); ++entry) {
        if (!onDisk(entry.key(), fixedText))
            missing.append({entry.key(), SessionTextEncoder::encode(entry.value()), fixedText});
    }
    return missing;
}

// ---- The background save

SessionSaveQueue& queue()
{
    static SessionSaveQueue saves;
    return saves;
}

// The save being converted on the main thread, and what to do when it is
// given up.
struct Converting {
    QPointer<SessionTextEncoder> encoder;
    std::function<void()> retry;
};

Converting& converting()
{
    static Converting save;
    return save;
}

// Ends the save being converted; with `retrying`, the autosave is retried.
void endConverting(bool retrying)
{
    Converting& save = converting();
    if (save.encoder) {
        save.encoder->cancel();
        save.encoder->deleteLater();
    }
    save.encoder = nullptr;
    const std::function<void()> retry = std::exchange(save.retry, nullptr);
    if (retrying && retry)
        retry();
}

void retryOnMainThread(const std::function<void()>& retry)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, retry, Qt::QueuedConnection);
}

void submit(std::shared_ptr<EncodedSave> save, const std::function<void()>& retry)
{
    queue().submit(
        [save = std::move(save), retry]() mutable {
            const Outcome outcome = writeSave(*save);
            save.reset(); // the texts are freed here, off the main thread
            if (outcome == Outcome::stale && retry)
                retryOnMainThread(retry);
        },
        retry);
}

// Before an operation that writes: nothing converted or waiting may sweep
// after it, and nothing may be written meanwhile.
void settleForWriting()
{
    endConverting(true);
    queue().dropWaitingAndWait();
}

// Before an operation that reads: every save handed over is on disk.
void settleForReading()
{
    queue().waitUntilIdle();
}

QString& chosenDirectory()
{
    static QString folder = usualDirectory();
    return folder;
}

} // namespace

QString directory()
{
    return chosenDirectory();
}

void useDirectory(const QString& folder)
{
    chosenDirectory() = folder;
}

QString sessionFilePath()
{
    return directory() + QLatin1Char('/') + sessionFileName;
}

QString scratchFilePath(const QString& scratchID)
{
    return scratchFolder() + QLatin1Char('/') + fileNameForm(scratchID) + QStringLiteral(".txt");
}

bool save(const SessionRecord& record, const ScratchTexts& scratch)
{
    settleForWriting();
    std::shared_ptr<EncodedSave> save = encodedRecord(record);
    for (auto entry = scratch.begin(); entry != scratch.end(); ++entry)
        save->texts.append({entry.key(), SessionTextEncoder::encode(entry.value()), std::nullopt});
    return writeSave(*save) == Outcome::written;
}

bool saveCapture(const SessionRecord& record, const SaveTexts& texts)
{
    withdrawBackgroundSave();
    std::shared_ptr<EncodedSave> save = encodedRecord(record);
    save->texts = textsNotOnDisk(texts);
    return writeSave(*save) == Outcome::written;
}

void saveInBackground(const SessionRecord& record, const SaveTexts& texts, std::function<void()> retry)
{
    endConverting(false); // this save replaces it
    // Made before the worker first needs them, so they outlive it.
    directory();
    written();
    std::shared_ptr<EncodedSave> save = encodedRecord(record);
    QList<SessionTextEncoder::Source> longTexts;
    for (auto entry = texts.live.begin(); entry != texts.live.end(); ++entry) {
        const TextStorage* storage = entry.value();
        const quint64 version = storage->editCount();
        if (writtenVersion(entry.key()) == version)
            save->unchanged.insert(entry.key(), version);
        else if (storage->length() <= SessionTextEncoder::sliceLength)
            save->texts.append({entry.key(), storage->string().toUtf8(), version});
        else
            longTexts.append({entry.key(), storage, version});
    }
    for (auto entry = texts.fixed.begin(); entry != texts.fixed.end(); ++entry) {
        if (writtenVersion(entry.key()) == fixedText)
            save->unchanged.insert(entry.key(), fixedText);
        else
            save->texts.append({entry.key(), SessionTextEncoder::encode(entry.value()), fixedText});
    }
    if (longTexts.isEmpty())
        return submit(std::move(save), retry);

    Converting& state = converting();
    state.retry = retry;
    state.encoder = new SessionTextEncoder(
        std::move(longTexts),
        [save, retry](QList<SessionTextEncoder::Encoded> encoded) mutable {
            for (SessionTextEncoder::Encoded& text : encoded)
                save->texts.append({text.scratchID, std::move(text.bytes), text.editCount});
            endConverting(false);
            // Handed over whole: the worker frees the texts.
            submit(std::move(save), retry);
        },
        [] { endConverting(true); }, QCoreApplication::instance());
}

void withdrawBackgroundSave()
{
    endConverting(false);
    queue().withdrawAndWait();
}

bool isConvertingInBackground()
{
    return bool(converting().encoder);
}

qsizetype convertedInBackground()
{
    return converting().encoder ? converting().encoder->converted() : 0;
}

bool isSavingInBackground()
{
    return isConvertingInBackground() || queue().isBusy();
}

bool writeScratch(const ScratchTexts& scratch)
{
    SaveTexts texts;
    texts.fixed = scratch;
    return keepTexts(texts);
}

bool keepTexts(const SaveTexts& texts)
{
    if (texts.live.isEmpty() && texts.fixed.isEmpty())
        return true;
    settleForWriting();
    const auto fail = [](const QString& reason) {
        log(QStringLiteral("Morwick: could not hold unsaved text — "), reason);
        noteFailure(reason);
        return false;
    };
    if (std::optional<QString> failure = makeScratchFolder())
        return fail(*failure);
    for (const EncodedSave::Text& text : textsNotOnDisk(texts)) {
        if (std::optional<QString> reason = writeText(text, QStringLiteral("Morwick: could not hold unsaved text — "))) {
            noteFailure(*reason);
            return false;
        }
    }
    return true;
}

void setProblemObserver(std::function<void(const WriteProblem&)> observer)
{
    problemObserver() = std::move(observer);
    ++observerCount();
}

std::optional<QString> writeFailure()
{
    Health& state = health();
    std::lock_guard lock(state.mutex);
    return state.failure;
}

void discardScratch(const QString& scratchID)
{
    if (scratchID.isEmpty())
        return;
    DiscardedTexts& texts = discarded();
    std::lock_guard lock(texts.mutex);
    texts.ids.insert(scratchID);
}

void clear()
{
    settleForWriting();
    forgetWritten([](const QString&) { return true; });
    {
        DiscardedTexts& texts = discarded();
        std::lock_guard lock(texts.mutex);
        texts.ids.clear();
    }
    noteWholeSave(); // nothing is left that failed to be kept
    setAsideTexts().clear();
    QFile::remove(sessionFilePath());
    QDir(scratchFolder()).removeRecursively();
}

void noteKept(const QString& scratchID, quint64 editCount)
{
    noteWritten(scratchID, editCount);
}

std::optional<QString> readScratch(const QString& scratchID)
{
    settleForReading();
    const QString path = scratchFilePath(scratchID);
    struct stat info {};
    if (::stat(NativePath::encode(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && qint64(info.st_size) > scratchSizeLimit) {
        // Too large to take back, but still the user's text: out of the
        // sweep's way, and the window says where it went.
        const QString reason = QStringLiteral("%1 bytes, more than the %2 an unsaved text may have")
                                   .arg(qint64(info.st_size))
                                   .arg(scratchSizeLimit);
        // Where the rename fails, the text stays where it is, which no sweep
        // touches either.
        setAsideTexts().append(setAside(path, reason).value_or(path));
        return std::nullopt;
    }
    QByteArray bytes;
    try {
        bytes = TextFormat::readBytes(path, scratchSizeLimit);
    } catch (const LocalizedError&) {
        return std::nullopt;
    }
    // Lossy on purpose: a text with a bad byte is still the user's text.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return QString(decoder(bytes));
}

QStringList takeSetAsideTexts()
{
    return std::exchange(setAsideTexts(), {});
}

SessionFile readSessionFile()
{
    settleForReading();
    const QString path = sessionFilePath();
    struct stat info {};
    if (::lstat(NativePath::encode(path).constData(), &info) != 0 && errno == ENOENT)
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
    settleForWriting();
    forgetWritten([&](const QString& id) { return scratchFilePath(id) == path; });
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

QStringList sweepInterruptedWrites()
{
    settleForWriting();
    QStringList removed = FileReplacement::sweepLeftovers(
        directory(), [](QByteArrayView name) { return name == QByteArrayView("session.json"); });
    removed += FileReplacement::sweepLeftovers(scratchFolder(), [](QByteArrayView name) {
        return name.size() > 4 && name.endsWith(QByteArrayView(".txt"));
    });
    for (const QString& name : std::as_const(removed))
        log(QStringLiteral("Morwick: removed "), name + QStringLiteral(", left by a write that did not finish"));
    return removed;
}

QStringList scratchIDsOnDisk()
{
    settleForWriting(); // a file may be renamed
    const QByteArray folder = NativePath::encode(scratchFolder());
    QStringList ids;
    for (const QByteArray& name : textFileNames(folder)) {
        const QString id = NativePath::decode(name.chopped(4));
        if (fileNameForm(id) == id) {
            ids.append(id);
            continue;
        }
        // A name the naming rule does not make ("my.notes.txt") leads back
        // to no identifier's file: the text takes a name the rule makes, a
        // new one that no record can name, and comes back under it once.
        const QByteArray path = folder + '/' + name;
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const QString newID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QByteArray target = NativePath::encode(scratchFilePath(newID));
        if (::rename(path.constData(), target.constData()) != 0) {
            log(QStringLiteral("Morwick: could not take back ") + NativePath::displayed(NativePath::decode(path))
                    + QStringLiteral(" — "),
                QString::fromStdString(std::generic_category().message(errno)));
            continue;
        }
        ids.append(newID);
    }
    return ids;
}

QStringList textsKeptIn(const QString& folder)
{
    QStringList names;
    for (const QByteArray& name : textFileNames(NativePath::encode(QString(folder + QLatin1Char('/') + scratchFolderName))))
        names.append(NativePath::decode(name));
    return names;
}

namespace {

// Each regular text of the scratch folder in `folder`, by its path and name,
// handed to `take` once this session's scratch folder is there; when it
// cannot be made, each is handed to `leave` with the reason.
void forEachScratchText(const QString& folder, const std::function<void(const QByteArray&, const QByteArray&)>& take,
                        const std::function<void(const QByteArray&, const QString&)>& leave)
{
    const QByteArray fromScratch = NativePath::encode(QString(folder + QLatin1Char('/') + scratchFolderName));
    const QList<QByteArray> names = textFileNames(fromScratch);
    const std::optional<QString> noFolder = names.isEmpty() ? std::nullopt : makeScratchFolder();
    for (const QByteArray& name : names) {
        const QByteArray from = fromScratch + '/' + name;
        struct stat info {};
        if (::lstat(from.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (noFolder)
            leave(from, *noFolder);
        else
            take(from, name);
    }
}

} // namespace

QStringList takeOverTexts(const QString& folder)
{
    settleForWriting();
    if (folder == directory())
        return {};
    QStringList left;
    const auto leave = [&left](const QByteArray& path, const QString& reason) {
        log(QStringLiteral("Morwick: could not take over ") + NativePath::displayed(NativePath::decode(path))
                + QStringLiteral(" — "),
            reason);
        left.append(NativePath::decode(path));
    };
    forEachScratchText(folder, [&leave](const QByteArray& from, const QByteArray& name) {
        QByteArray bytes;
        try {
            bytes = TextFormat::readBytes(NativePath::decode(from), scratchSizeLimit);
        } catch (const LocalizedError& error) {
            leave(from, QString::fromUtf8(error.what()));
            return;
        }
        QString to = scratchFolder() + QLatin1Char('/') + NativePath::decode(name);
        struct stat info {};
        if (::lstat(NativePath::encode(to).constData(), &info) == 0) {
            const std::optional<QByteArray> here = [&]() -> std::optional<QByteArray> {
                try {
                    return TextFormat::readBytes(to, scratchSizeLimit);
                } catch (const LocalizedError&) {
                    return std::nullopt;
                }
            }();
            // The same text is here already (it came from here): only the
            // copy goes. Another text keeps its name; this one takes a new.
            if (here && *here == bytes) {
                ::unlink(from.constData());
                return;
            }
            to = scratchFilePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        }
        if (std::optional<QString> failure = writeAtomically(to, bytes)) {
            leave(from, *failure);
            return;
        }
        ::unlink(from.constData());
    }, leave);
    // With every text over, the session file there names texts that are
    // gone: a later run there starts afresh.
    if (left.isEmpty())
        ::unlink(NativePath::encode(QString(folder + QLatin1Char('/') + sessionFileName)).constData());
    return left;
}

QStringList bringOver(const QString& folder)
{
    settleForWriting();
    const QString sessionFile = sessionFilePath();
    if (QFileInfo::exists(sessionFile) || QFileInfo(sessionFile).isSymLink() || folder == directory())
        return {};
    QStringList left;
    const auto leave = [&left](const QString& from, const QString& reason) {
        log(QStringLiteral("Morwick: could not bring over ") + NativePath::displayed(from) + QStringLiteral(" — "), reason);
        left.append(from);
    };
    // A copy through the documents' safe reader: a regular file, read whole.
    const auto copy = [&leave](const QString& from, const QString& to) {
        try {
            const QByteArray bytes = TextFormat::readBytes(from, scratchSizeLimit);
            if (std::optional<QString> failure = writeAtomically(to, bytes))
                leave(from, *failure);
        } catch (const LocalizedError& error) {
            leave(from, QString::fromUtf8(error.what()));
        }
    };
    // The texts first, so that no record names a text not there.
    forEachScratchText(folder,
        [&copy](const QByteArray& from, const QByteArray& name) {
            const QString to = scratchFolder() + QLatin1Char('/') + NativePath::decode(name);
            struct stat info {};
            if (::lstat(NativePath::encode(to).constData(), &info) != 0)
                copy(NativePath::decode(from), to);
        },
        [&leave](const QByteArray& from, const QString& reason) { leave(NativePath::decode(from), reason); });
    const QString fromSession = folder + QLatin1Char('/') + sessionFileName;
    struct stat info {};
    if (::lstat(NativePath::encode(fromSession).constData(), &info) == 0)
        copy(fromSession, sessionFile);
    return left;
}

} // namespace morwick::SessionStore
