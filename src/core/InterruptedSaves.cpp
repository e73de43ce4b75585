/*
 * Sorts out the saves that the journal still lists from processes that died. recover() scans the
 * journal, gathers facts about each entry's document and copy from the disk, and lets SaveRecovery
 * decide from them. Entries are then dropped, dropped along with their copy, or returned as
 * Unfinished for the caller to settle or keep. Files are compared byte by byte only where the
 * decision depends on it.
 */
#include "core/InterruptedSaves.h"

#include "platform/NativePath.h"
#include "platform/SaveRecovery.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morwick {

namespace {

// lstat() does not follow links, so a symbolic link at the copy's path does not count as a copy.
bool isRegularFile(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Reads up to `size` bytes; fewer only at the end of the file.
ssize_t readFully(int fd, char* buffer, size_t size)
{
    // A single read may return less than asked. Filling the whole buffer keeps the pieces of two
    // files aligned when they are compared.
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

} // namespace

void InterruptedSaves::Unfinished::settle()
{
    ::unlink(copy.constData());
    // The entry goes after the copy: dying in between leaves an entry without a copy, not a copy
    // that no entry names.
    entry.remove();
}

void InterruptedSaves::Unfinished::keep()
{
    entry.keep();
}

InterruptedSaves::InterruptedSaves(SaveJournal journal)
    : m_journal(std::move(journal))
{
}

// False also covers a file that cannot be opened or read, so only true says anything certain about
// the contents.
bool InterruptedSaves::sameBytes(const QByteArray& first, const QByteArray& second)
{
    const int a = ::open(first.constData(), O_RDONLY | O_CLOEXEC);
    const int b = ::open(second.constData(), O_RDONLY | O_CLOEXEC);
    const auto closeBoth = [&] {
        if (a >= 0)
            ::close(a);
        if (b >= 0)
            ::close(b);
    };
    struct stat infoA {};
    struct stat infoB {};
    // Different sizes settle the question without reading.
    if (a < 0 || b < 0 || ::fstat(a, &infoA) != 0 || ::fstat(b, &infoB) != 0 || infoA.st_size != infoB.st_size) {
        closeBoth();
        return false;
    }
    constexpr size_t piece = 1024 * 1024;
    const auto bufferA = std::make_unique<char[]>(piece);
    const auto bufferB = std::make_unique<char[]>(piece);
    bool same = true;
    for (;;) {
        const ssize_t gotA = readFully(a, bufferA.get(), piece);
        const ssize_t gotB = readFully(b, bufferB.get(), piece);
        // The test for a negative count comes first: two failed reads would compare as equal, and
        // -1 must not reach memcmp() as a size.
        if (gotA < 0 || gotA != gotB || std::memcmp(bufferA.get(), bufferB.get(), size_t(gotA)) != 0) {
            same = false;
            break;
        }
        // Both counts are equal here, so 0 means both files ended together.
        if (gotA == 0)
            break;
    }
    closeBoth();
    return same;
}

std::vector<InterruptedSaves::Unfinished> InterruptedSaves::recover()
{
    std::vector<Unfinished> unfinished;
    SaveJournal::Scan scan = m_journal.scan();
    for (SaveJournal::Scan::Left& left : scan.left) {
        // Without a readable record there is no telling which document or copy was meant.
        if (!left.record) {
            qWarning().noquote() << "Morwick: an unreadable entry of the save journal was removed:"
                                 << NativePath::displayed(NativePath::decode(left.entry.path()));
            left.entry.remove();
            continue;
        }
        const SaveJournal::Record& record = *left.record;
        SaveRecovery::Facts facts;
        facts.kind = record.kind;
        facts.stage = record.stage;
        // The paths come from a file on disk, so they are examined only if the copy's name is one
        // a save of this document would have used.
        facts.copyNamedAsOurs = SaveRecovery::isTemporaryOf(record.document, record.copy, m_journal.folder());
        facts.copyUsedByLiveSave = scan.liveCopies.contains(record.copy);
        if (facts.copyNamedAsOurs) {
            facts.copyExists = isRegularFile(record.copy);
            struct stat document {};
            // stat() follows links, unlike the check of the copy: a document may be reached
            // through one.
            facts.documentExists = ::stat(record.document.constData(), &document) == 0 && S_ISREG(document.st_mode);
        }
        // This can mean reading both files to the end, so it is done only on request.
        if (SaveRecovery::needsComparison(facts))
            facts.documentMatchesCopy = sameBytes(record.document, record.copy);
        switch (SaveRecovery::decide(facts)) {
        case SaveRecovery::Action::forgetEntry:
            left.entry.remove();
            break;
        case SaveRecovery::Action::removeCopy:
            // `copyExists` is set only under the name check above, so nothing else named in a
            // record gets deleted.
            if (facts.copyExists)
                ::unlink(record.copy.constData());
            left.entry.remove();
            break;
        case SaveRecovery::Action::offerBothTexts:
            // The entry moves to the caller along with the paths, so that settle() or keep() can
            // act on it later.
            unfinished.push_back({record.document, record.copy, facts.documentExists, std::move(left.entry)});
            break;
        }
    }
    return unfinished;
}

} // namespace morwick
