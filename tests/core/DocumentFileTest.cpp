/*
 * Checks Document against real files in a temporary directory of the test's own. A typical test
 * writes exact bytes, opens them as a document, edits its text storage, saves, and compares the
 * bytes on disk, the disk stamp and the dirty flag. Changes are announced later from queued work,
 * so tests call runPendingWork before checking what must hold once everything has settled.
 * Conflict tests change the file behind the document's back between opening and saving. The two
 * parameterised suites at the end of their sections run one body over a table: trimming with
 * different carets, and styling for each way a document can be made.
 */
#include "core/Document.h"

#include "DocumentTestSupport.h"
#include "FakeDocumentTextView.h"
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/FileError.h"
#include "core/RecentDocuments.h"
#include "core/TextFileError.h"
#include "platform/NativePath.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"
#include "support/ByteNamedFiles.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace morwick;

namespace {

using test::namesIn;
using test::readNamed;

class DocumentFile : public ::testing::Test {
protected:
    // Only builds the name; nothing is created, so it also serves for files that must be missing.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Takes bytes, not text, so that a test fixes the encoding, byte order mark and line endings
    // exactly.
    QString fixture(const QString& name, const QByteArray& bytes) const
    {
        writeFile(path(name), bytes);
        return path(name);
    }

    // GoogleTest makes a new fixture for each test, so no test sees another's files.
    QTemporaryDir m_dir;
};

// Files named by bytes that Qt's own file names cannot spell: opened
// through a descriptor.
void writeNamed(const QByteArray& name, const QByteArray& bytes)
{
    // O_TRUNC lets a second call stand for another program changing the file: the same file gets
    // new contents.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QFile file;
    // The descriptor is tested first, so a failed open never reaches QFile. With AutoCloseHandle,
    // the QFile flushes and closes it when the function returns.
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        qFatal("cannot write %s", name.constData());
    file.write(bytes);
}

// Removes the file at the end of the test: QTemporaryDir removes by Qt's
// file names, which cannot spell it.
struct RemovedAtEnd {
    QByteArray name;
    // A local of this type is destroyed before the fixture's m_dir, so the directory is free of
    // the file when QTemporaryDir removes it. It also runs when an ASSERT leaves the test early.
    ~RemovedAtEnd() { ::unlink(name.constData()); }
};

// Searches the Unicode options first, then the legacy ones, and gives a default-made option when
// neither list has the encoding.
TextFormat::EncodingOption option(TextEncoding encoding)
{
    for (const auto* options : {&TextFormat::unicodeReopenOptions(), &TextFormat::legacyOptions()}) {
        for (const TextFormat::EncodingOption& o : *options) {
            // An encoding may be listed both with and without a byte order mark; the tests'
            // fixtures for reopening have none.
            if (o.encoding == encoding && !o.hasByteOrderMark)
                return o;
        }
    }
    return {};
}

} // namespace

TEST_F(DocumentFile, OpensCleanInTheFilesFormatWithoutAnnouncing)
{
    // The lone 0xE9 is not valid UTF-8, so the file is expected to be read as Windows-1252. In the
    // storage each CRLF becomes a single \n; the format remembers the CRLF for saving.
    const QString file = fixture(QStringLiteral("notes.txt"), "caf\xe9\r\n\tone\r\n");
    // The path is spelled with a needless "/./", and filePath must still come out equal to the
    // plain one.
    auto document = Document::contentsOf(m_dir.path() + QStringLiteral("/./notes.txt"));
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("caf\u00e9\n\tone\n"));
    EXPECT_EQ(document->format().encoding, TextEncoding::windows1252);
    EXPECT_EQ(document->format().lineEnding, TextFormat::LineEnding::crlf);
    EXPECT_EQ(document->filePath(), file);
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(file));
    EXPECT_TRUE(document->indentation().usesTabs);
    EXPECT_EQ(document->displayName(), QStringLiteral("notes.txt"));
    // Anything that loading had queued would run here, so a late change that dirtied the document
    // would show in the next checks.
    runPendingWork();
    EXPECT_FALSE(document->isDirty());
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(DocumentFile, OpeningPassesTheReadingErrorsOn)
{
    EXPECT_THROW(Document::contentsOf(path(QStringLiteral("missing.txt"))), FileError);
    // The length is given because the bytes contain zeros; without it the array would end before
    // the first one and be empty.
    const QString binary = fixture(QStringLiteral("b.bin"), QByteArray("\x00\x01\xff\xfe\x00", 5));
    try {
        Document::contentsOf(binary);
        FAIL() << "binary file opened";
    } catch (const TextFileError& error) {
        EXPECT_EQ(error.kind(), TextFileError::Kind::notText);
    }
}

TEST_F(DocumentFile, SavesInItsOwnFormatAndBecomesClean)
{
    // Two bytes of mark and three two-byte units make 8. The literal is split after \xfe because
    // the following "a" would otherwise be read as a further hex digit.
    const QString file = fixture(QStringLiteral("a.txt"), QByteArray("\xff\xfe" "a\0\r\0\n\0", 8));
    auto document = Document::contentsOf(file);
    ASSERT_EQ(document->format().encoding, TextEncoding::utf16LittleEndian);
    // CRLF counts as one character in the storage, so "a\n" has length 2 and this appends at the
    // end.
    document->textStorage()->replaceCharacters(Range(2, 0), QStringLiteral("b"));
    // The counter starts after the edit, whose announcement is still queued. The save has to
    // absorb it, or the last check would count one more.
    PostCounter posts = didChangeCounter(*document);
    document->save(file, Document::CaretLines::trimmed);
    // Only the new "b" and its zero byte are added: the mark, the byte order and the CRLF are
    // written back as they were read.
    EXPECT_EQ(readFile(file), QByteArray("\xff\xfe" "a\0\r\0\n\0b\0", 10));
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(file));
    EXPECT_EQ(posts.take(), 2); // clean, then saved
    runPendingWork();
    EXPECT_EQ(posts.count(), 0); // the edit's own announcement is not made after the save
}

TEST_F(DocumentFile, AFileNamedByBytesThatAreNoUtf8IsReadWatchedAndSavedUnderThoseBytes)
{
    const QByteArray folder = QFile::encodeName(m_dir.path());
    // 0xE9 followed by "." cannot be UTF-8, so decoding this name in the ordinary way would lose
    // the byte.
    const QByteArray name = folder + "/caf\xe9.txt";
    const RemovedAtEnd removal{name};
    writeNamed(name, "one\n");
    // The decoded string has to lead back to the same bytes, since the document is given nothing
    // else to find the file by. The display name shows U+FFFD in place of the byte.
    const QString path = NativePath::decode(name);
    auto document = Document::contentsOf(path);
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("one\n"));
    EXPECT_EQ(document->filePath(), path);
    EXPECT_EQ(document->displayName(), QStringLiteral("caf\uFFFD.txt"));
    ASSERT_TRUE(document->diskStamp());

    // Another program's change is seen.
    writeNamed(name, "changed\n");
    const Document::DiskProbe probe = Document::probe({path, document->diskStamp(), true, false});
    ASSERT_EQ(probe.read, Document::DiskProbe::Read::succeeded);
    EXPECT_EQ(probe.snapshot->contents, QStringLiteral("changed\n"));
    // Reloading takes in the changed text with its stamp, so the save below meets no conflict.
    document->reload(*probe.snapshot);

    // The save replaces that file and makes no other.
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("saved "));
    document->save(path, Document::CaretLines::trimmed);
    EXPECT_EQ(readNamed(name), QByteArray("saved changed\n"));
    // The folder is listed by raw bytes: a save under a re-encoded name would show up here as a
    // second file.
    EXPECT_EQ(namesIn(folder), QList<QByteArray>{QByteArray("caf\xe9.txt")});
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(path));
}

TEST_F(DocumentFile, AnErrorNamesAFileOfBytesThatAreNoUtf8Readably)
{
    // This file is never created. The message must show U+FFFD for the undecodable byte, not the
    // internal form of the path.
    const QString path = NativePath::decode(QByteArray(QFile::encodeName(m_dir.path()) + "/gone\xe9.txt"));
    try {
        Document::contentsOf(path);
        FAIL() << "a missing file opened";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("The file \u201cgone\uFFFD.txt\u201d couldn\u2019t be opened because there is no such file."));
    }
}

TEST_F(DocumentFile, SavingAnUntitledDocumentGivesItTheFile)
{
    Document document;
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("Title line\n"));
    runPendingWork();
    const QString file = path(QStringLiteral("new.md"));
    // No file exists at the path yet, so there is nothing to overwrite.
    EXPECT_FALSE(document.conflictOnSaving(file));
    document.save(file, Document::CaretLines::trimmed);
    EXPECT_EQ(readFile(file), QByteArray("Title line\n"));
    EXPECT_EQ(document.filePath(), file);
    // Once the document has a file, its name comes from the path and no longer from its first line
    // of text.
    EXPECT_EQ(document.untitledTitle(), std::nullopt);
    EXPECT_EQ(document.displayName(), QStringLiteral("new.md"));
    // value(0) gives an empty string for an empty list, so a missing entry fails the check without
    // stopping the program.
    EXPECT_EQ(RecentDocuments::paths().value(0), file);
    // A new file must not be private to its owner. The check relies on a umask that leaves others
    // the right to read, such as 022.
    EXPECT_EQ(QFileInfo(file).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
}

// A save that renamed a new file onto the link's path would turn the link into a plain file and
// leave the target with its old text. The write has to go to the target, while the document goes
// on using the link's path.
TEST_F(DocumentFile, SavingThroughALinkKeepsTheLink)
{
    const QString target = fixture(QStringLiteral("target.txt"), "old\n");
    const QString link = path(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    ::chmod(QFile::encodeName(target).constData(), 0640);
    auto document = Document::contentsOf(link);
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(target)); // the stamp follows the link
    document->textStorage()->replaceCharacters(Range(0, 3), QStringLiteral("new"));
    document->save(link, Document::CaretLines::trimmed);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("new\n"));
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7777, QFileInfo(target).permissions() & 0x7777);
    struct stat info {};
    // stat follows links and gives the exact mode bits, so 0640 set before opening can be compared
    // with what the save left.
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u); // the target keeps its permissions
    EXPECT_EQ(document->filePath(), link);
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(link));

    // A poll right after the save finds nothing: the link is not a deleted file.
    const Document::DiskProbe probe = Document::probe({link, document->diskStamp(), true, false});
    // The probe gathers the state of the disk and checkForExternalChange judges it against the
    // document. Since the save has refreshed the stamp, the document's own write is not taken for
    // someone else's.
    EXPECT_EQ(document->checkForExternalChange(probe).kind, Document::ExternalChange::Kind::none);
}

// The link exists but its target does not. The save must follow it and create later.txt, not
// replace the link by a file.
TEST_F(DocumentFile, SavingThroughADanglingLinkCreatesItsTarget)
{
    const QString link = path(QStringLiteral("dangling.txt"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("later.txt")), link));
    Document document;
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("x"));
    document.save(link, Document::CaretLines::trimmed);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(path(QStringLiteral("later.txt"))), QByteArray("x"));
}

// The conflict has to be found before the trim and before the write: after the exception the disk,
// the text and the dirty flag are all as they were.
TEST_F(DocumentFile, AConflictingChangeOnDiskRefusesTheSave)
{
    const QString file = fixture(QStringLiteral("a.txt"), "mine  \n");
    auto document = Document::contentsOf(file);
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("edit "));
    // The file changes after the document has taken its stamp and text, which is what makes the
    // save a conflict.
    writeFile(file, "theirs, longer\n");
    try {
        document->save(file, Document::CaretLines::trimmed);
        FAIL() << "saved over a changed file";
    } catch (const Document::SaveConflict& conflict) {
        EXPECT_EQ(conflict.errorDescription(), QStringLiteral("“a.txt” has changed on disk since it was opened."));
        EXPECT_EQ(conflict.recoverySuggestion(), QStringLiteral("Saving now would overwrite the other version."));
        // The exception carries the text and stamp found on disk, so its handler can work with the
        // other version without reading the file again.
        EXPECT_EQ(conflict.snapshot().contents, QStringLiteral("theirs, longer\n"));
        EXPECT_EQ(conflict.snapshot().stamp, DiskStamp::forFile(file));
    }
    EXPECT_EQ(readFile(file), QByteArray("theirs, longer\n"));
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("edit mine  \n")); // not trimmed
    EXPECT_TRUE(document->isDirty());

    // After acknowledging the change the save goes ahead.
    document->acknowledgeExternalChange();
    document->save(file, Document::CaretLines::trimmed);
    // The save that succeeds also trims: "edit mine  \n" becomes "edit mine\n".
    EXPECT_EQ(readFile(file), QByteArray("edit mine\n"));
}

TEST_F(DocumentFile, ANormalisationOnlyChangeOnDiskIsStillAConflict)
{
    const QString file = fixture(QStringLiteral("a.txt"), "caf\xc3\xa9");
    auto document = Document::contentsOf(file);
    writeFile(file, "cafe\xcc\x81"); // the same letter, decomposed
    EXPECT_TRUE(document->conflictOnSaving(file));
}

// Goes through the cases in which saving overwrites nothing of value: equal text, another path,
// changes the user ignores, and a file that is gone.
TEST_F(DocumentFile, NoConflictWhenTheDiskHoldsTheBuffersTextOrIsIgnoredOrGone)
{
    const QString file = fixture(QStringLiteral("a.txt"), "one\n");
    auto document = Document::contentsOf(file);
    writeFile(file, "one\r\n"); // the same text in another line ending
    // The bytes and the stamp differ, but after line endings are unified both sides read "one\n".
    EXPECT_FALSE(document->conflictOnSaving(file));
    EXPECT_FALSE(document->conflictOnSaving(path(QStringLiteral("other.txt"))));

    writeFile(file, "changed\n");
    // Called after one change and before another, so it must cover both the change already made
    // and those to come.
    document->alwaysIgnoreExternalChanges();
    writeFile(file, "changed again\n");
    document->save(file, Document::CaretLines::trimmed);
    EXPECT_EQ(readFile(file), QByteArray("one\n"));
    // Ignoring lasts until the next successful save, which makes disk and buffer agree again;
    // later changes count as conflicts once more.
    EXPECT_FALSE(document->ignoresExternalChanges());

    QFile::remove(file);
    // A deleted file is no conflict, and the save creates it again.
    document->save(file, Document::CaretLines::trimmed);
    EXPECT_EQ(readFile(file), QByteArray("one\n"));
}

struct TrimCase {
    // GoogleTest finds this by argument lookup and prints the name; otherwise a failure would show
    // the raw bytes of the struct.
    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    Document::CaretLines caretLines;
    // Positions in the text before trimming; expectedCarets are positions in the text after it.
    QList<Range> carets;
    QString expectedText;
    QList<Range> expectedCarets;
};

class DocumentTrimOnSave : public DocumentFile, public ::testing::WithParamInterface<TrimCase> {};

// The fake view gives the save its carets and shows where they end up. Trimming must reach both
// the buffer and the file, and count as a single undo step for all lines.
TEST_P(DocumentTrimOnSave, TrimsAsOneUndoStepWithoutDirtying)
{
    const QString file = fixture(QStringLiteral("t.txt"), "a  \nb\t\nc \n");
    auto document = Document::contentsOf(file);
    // Declared after the document it watches, so it is destroyed first.
    std::unique_ptr<FakeDocumentTextView> view(FakeDocumentTextView::make(*document));
    view->setCaretRanges(GetParam().carets);
    document->save(file, GetParam().caretLines);
    EXPECT_EQ(document->textStorage()->string(), GetParam().expectedText);
    EXPECT_EQ(QString::fromUtf8(readFile(file)), GetParam().expectedText);
    EXPECT_EQ(view->caretRanges(), GetParam().expectedCarets);
    runPendingWork();
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(document->undoManager()->undoMenuItemTitle(), QStringLiteral("Undo Trim Trailing Whitespace"));
    // One undo brings back the spaces of every trimmed line. The buffer then differs from the
    // saved file, so the document is dirty.
    document->undoManager()->undo();
    runPendingWork();
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("a  \nb\t\nc \n"));
    EXPECT_TRUE(document->isDirty());
}

// The text has line ends at 3, 6 and 9. With all lines trimmed, the caret at 2 falls back to 1,
// and the one at 9 loses the four removed characters and lands on 5. With caret lines spared only
// the tab goes, so 9 becomes 8. A selection of length 2 spares nothing and shrinks to 1 as its
// space is removed.
INSTANTIATE_TEST_SUITE_P(Carets, DocumentTrimOnSave,
    ::testing::Values(
        TrimCase{"every_line_without_sparing", Document::CaretLines::trimmed, {Range(2, 0), Range(9, 0)},
                 QStringLiteral("a\nb\nc\n"), {Range(1, 0), Range(5, 0)}},
        TrimCase{"spares_lines_with_a_caret", Document::CaretLines::spared, {Range(2, 0), Range(9, 0)},
                 QStringLiteral("a  \nb\nc \n"), {Range(2, 0), Range(8, 0)}},
        TrimCase{"a_selection_does_not_spare", Document::CaretLines::spared, {Range(0, 2)},
                 QStringLiteral("a\nb\nc\n"), {Range(0, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentFile, AFailedSaveKeepsItsTrimAsAnUndoableStepAndTheDirtyFlagAsItWas)
{
    Document document;
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("text  \n"));
    // The parent folder does not exist, so the write fails after the text has already been
    // trimmed.
    EXPECT_THROW(document.save(path(QStringLiteral("no-folder/a.txt")), Document::CaretLines::trimmed), FileError);
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("text\n"));
    runPendingWork();
    EXPECT_TRUE(document.isDirty());
    // A failed save must not give the document the path it could not write.
    EXPECT_FALSE(document.filePath());
    EXPECT_EQ(document.undoManager()->undoMenuItemTitle(), QStringLiteral("Undo Trim Trailing Whitespace"));

    document.setEncoding(TextEncoding::isoLatin1, false);
    // Latin-1 has no euro sign, so this save fails while encoding and not while writing. The space
    // after it shows that the trim still took place.
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("\u20ac \n"));
    try {
        document.save(path(QStringLiteral("a.txt")), Document::CaretLines::trimmed);
        FAIL() << "saved a character Latin-1 lacks";
    } catch (const TextFileError& error) {
        EXPECT_EQ(error.kind(), TextFileError::Kind::unrepresentable);
    }
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("\u20ac\ntext\n"));
    // Text that cannot be encoded must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.txt"))));
    runPendingWork();
    EXPECT_TRUE(document.isDirty());

    // A clean document stays clean: the trim is no edit of the user's.
    const QString file = fixture(QStringLiteral("clean.txt"), "clean  \n");
    auto clean = Document::contentsOf(file);
    EXPECT_THROW(clean->save(path(QStringLiteral("no-folder/clean.txt")), Document::CaretLines::trimmed), FileError);
    EXPECT_EQ(clean->textStorage()->string(), QStringLiteral("clean\n"));
    runPendingWork();
    EXPECT_FALSE(clean->isDirty());
    // The file keeps its spaces although the buffer has lost them: the failed save went to another
    // path and never touched this one.
    EXPECT_EQ(readFile(file), QByteArray("clean  \n"));
}

TEST_F(DocumentFile, TrimmingFollowsTheSetting)
{
    Defaults::store().setBool(AppSettings::trimTrailingWhitespaceOnSaveKey, false);
    Document document;
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("kept  "));
    document.save(path(QStringLiteral("k.txt")), Document::CaretLines::trimmed);
    EXPECT_EQ(readFile(path(QStringLiteral("k.txt"))), QByteArray("kept  "));
    // The store is shared by the tests of the process, so the key is removed to bring back the
    // default. The checks above use EXPECT, so a mismatch still gets here.
    Defaults::store().remove(AppSettings::trimTrailingWhitespaceOnSaveKey);
}

TEST_F(DocumentFile, AnAssetDocumentNeverSaves)
{
    const QString image = fixture(QStringLiteral("p.png"), "\x89PNG");
    auto document = Document::previewing(image, AssetFile::Kind::image);
    EXPECT_EQ(document->assetKind(), AssetFile::Kind::image);
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(image));
    // Saving an asset returns quietly, without an exception and without writing the document's
    // text over the picture.
    document->save(image, Document::CaretLines::trimmed);
    EXPECT_EQ(readFile(image), QByteArray("\x89PNG"));
}

TEST_F(DocumentFile, EncodingAndLineEndingChanges)
{
    Document document;
    PostCounter posts = didChangeCounter(document);
    // A new document is already UTF-8 without a mark, so this changes nothing and posts nothing.
    document.setEncoding(TextEncoding::utf8, false);
    EXPECT_EQ(posts.take(), 0);
    document.setEncoding(TextEncoding::utf16BigEndian, true);
    EXPECT_EQ(posts.take(), 1);
    EXPECT_FALSE(document.isDirty());

    document.setLineEnding(TextFormat::LineEnding::crlf);
    // One post is for the line ending and one for turning dirty. The next change finds the
    // document already dirty and posts once.
    EXPECT_EQ(posts.take(), 2);
    EXPECT_TRUE(document.isDirty());
    document.setLineEnding(TextFormat::LineEnding::cr);
    EXPECT_EQ(posts.take(), 1);
    document.setLineEnding(TextFormat::LineEnding::cr);
    EXPECT_EQ(posts.take(), 0);
}

// reopen has three outcomes: false when there is no file to read, an exception with the text left
// alone when the bytes do not fit the encoding, and true when the text was replaced.
TEST_F(DocumentFile, ReopeningInAnotherEncoding)
{
    Document untitled;
    EXPECT_FALSE(untitled.reopen(option(TextEncoding::utf8)));

    // In UTF-8, 0xE9 must be followed by continuation bytes; "j" is not one, so strict decoding
    // fails.
    const QString file = fixture(QStringLiteral("l.txt"), "d\xe9j\xe0");
    auto document = Document::contentsOf(file);
    const QString before = document->textStorage()->string();
    try {
        document->reopen(option(TextEncoding::utf8));
        FAIL() << "Latin-1 bytes decoded as UTF-8";
    } catch (const TextFileError& error) {
        EXPECT_EQ(error.kind(), TextFileError::Kind::undecodable);
    }
    EXPECT_EQ(document->textStorage()->string(), before);

    ASSERT_TRUE(document->reopen(option(TextEncoding::macRoman)));
    EXPECT_EQ(document->format().encoding, TextEncoding::macRoman);
    EXPECT_NE(document->textStorage()->string(), before);
    EXPECT_EQ(document->undoManager()->undoMenuItemTitle(), QStringLiteral("Undo Reload"));
    runPendingWork();
    // The new text is what the file holds in the chosen encoding, so it counts as clean, though it
    // can be undone.
    EXPECT_FALSE(document->isDirty());
}

// However a document comes to be, its text is styled for its file (the
// category's font at the editor's size, the indentation's tab width) before
// anyone sees it, and in one pass over the storage: a document read from a
// file is not styled for no file first.
namespace {

struct DocumentBirth {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing; the folder is
    // passed in because it exists only once the test runs.
    std::unique_ptr<Document> (*make)(const QString& folder);
};

// Has to stay in the same namespace as DocumentBirth for GoogleTest to find it.
void PrintTo(const DocumentBirth& birth, std::ostream* out)
{
    *out << birth.name;
}

class DocumentStyledFromBirth : public ::testing::TestWithParam<DocumentBirth> {
protected:
    // Several births write a notes.txt; a directory for each case keeps them apart.
    QTemporaryDir m_dir;
};

// Covers documents with and without a file, text and unsaved text. Each function writes its file
// before making the document, so the styling can depend on the path and on the indentation found
// in the text.
const DocumentBirth documentBirths[] = {
    {"untitled", [](const QString&) { return std::make_unique<Document>(); }},
    {"restoredUntitledWithoutText", [](const QString&) { return Document::restoringFrom(std::nullopt, std::nullopt); }},
    {"restoredUntitledText",
     [](const QString&) { return Document::restoringFrom(std::nullopt, QStringLiteral("a\tb")); }},
    {"readCodeFile",
     [](const QString& folder) {
         writeFile(folder + QStringLiteral("/main.cpp"), "int main()\n{\n\treturn 0;\n}\n");
         return Document::contentsOf(folder + QStringLiteral("/main.cpp"));
     }},
    {"restoredProseFile",
     [](const QString& folder) {
         writeFile(folder + QStringLiteral("/notes.txt"), "one\n    two\n");
         return Document::restoringFrom(folder + QStringLiteral("/notes.txt"), std::nullopt);
     }},
    {"restoredFileWithUnsavedText",
     [](const QString& folder) {
         // The unsaved text differs from the file and is the only one with an indented line.
         writeFile(folder + QStringLiteral("/notes.txt"), "one\n");
         return Document::restoringFrom(folder + QStringLiteral("/notes.txt"), QStringLiteral("one\n\ttwo\n"));
     }},
    {"previewedPicture",
     [](const QString& folder) {
         writeFile(folder + QStringLiteral("/dot.png"), "not really a picture");
         return Document::previewing(folder + QStringLiteral("/dot.png"), AssetFile::Kind::image);
     }},
};

} // namespace

TEST_P(DocumentStyledFromBirth, OnceForItsFile)
{
    ASSERT_TRUE(m_dir.isValid());
    // Both settings must be in place before the document is made, because it is styled while being
    // made; a later change could call for another pass.
    AppSettings::setFontSize(21);
    AppSettings::setTabWidth(6);
    const std::unique_ptr<Document> document = GetParam().make(m_dir.path());
    ASSERT_NE(document, nullptr);

    const QFont font = AppSettings::font(AppSettings::category(document->filePath()));
    EXPECT_EQ(font.pointSizeF(), 21);
    // The tab width is asked of the document and not taken as 6, since a file's own indentation
    // may decide it.
    EXPECT_EQ(document->textStorage()->textAttributes(), Document::textAttributes(font, document->indentation().width));
    // Its storage was new with it: every styling pass it had is counted.
    EXPECT_EQ(document->textStorage()->attributeEditCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Births, DocumentStyledFromBirth, ::testing::ValuesIn(documentBirths),
                         [](const auto& info) { return std::string(info.param.name); });
