/*
 * Checks how an open document notices and handles changes made to its file by others. A request
 * copies what the document knows, a static probe looks at the disk without the document, and
 * checkForExternalChange() compares the answer with the document's present state and classifies
 * it. It takes over harmless changes itself; for the others the caller has to reload, mark the
 * document missing or note it unreadable, and the tests play that caller. The rest covers
 * reloading, undo, moved and deleted files, ignored changes and bookmarks.
 */
#include "core/Document.h"

#include "DocumentTestSupport.h"
#include "FakeDocumentTextView.h"
#include "core/DocumentChanges.h"
#include "core/TextFileError.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

#include <gtest/gtest.h>

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace morwick;

namespace {

using ChangeKind = Document::ExternalChange::Kind;

// The values are copied when the request is made, so a probe can turn out to be older than the
// document it is checked against. An untitled document gives an empty path, and the third value is
// the reverse of the ignore flag.
Document::DiskProbeRequest requestFor(const Document& document)
{
    return {document.filePath().value_or(QString()), document.diskStamp(), !document.ignoresExternalChanges(),
            document.isMissingOnDisk()};
}

// One poll: the probe as the change-probing queue runs it, then the check.
Document::ExternalChange poll(Document& document)
{
    return document.checkForExternalChange(Document::probe(requestFor(document)));
}

class DocumentDisk : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes the bytes and gives the file a modification time of its own,
    // so that even a rewrite of the same size within one clock tick shows.
    void change(const QString& file, const QByteArray& bytes)
    {
        writeFile(file, bytes);
        // The tick goes up in the first entry and is reused in the second; a braced list is
        // evaluated from left to right, so both get the same new second.
        const struct timespec times[2] = {{1'000'000 + ++m_tick, 0}, {1'000'000 + m_tick, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
    }

    // The file is written before it is loaded, so the document starts clean, with a stamp that
    // matches the disk.
    std::unique_ptr<Document> open(const QString& name, const QByteArray& bytes)
    {
        change(path(name), bytes);
        return Document::contentsOf(path(name));
    }

    QTemporaryDir m_dir;
    int m_tick = 0;
};

} // namespace

struct ProbeCase {
    const char* name;
    // Does to the file what another program might do between loading and probing.
    std::function<void(DocumentDisk&, const QString& file)> act;
    ChangeKind expected;
    Document::DiskProbe::Read read;
    friend void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
};

// change() is protected in the fixture, so the table's functions can't call it on a DocumentDisk.
// The using line makes it public here, and they cast to this type, which the running test object
// really has.
class DocumentProbeOutcomes : public DocumentDisk, public ::testing::WithParamInterface<ProbeCase> {
public:
    using DocumentDisk::change;
};

TEST_P(DocumentProbeOutcomes, ClassifyTheFileAgainstTheBuffer)
{
    auto document = open(QStringLiteral("a.txt"), "one\ntwo\n");
    const QString file = path(QStringLiteral("a.txt"));
    GetParam().act(*this, file);
    const Document::DiskProbe probe = Document::probe(requestFor(*document));
    // Tells whether the file had to be opened, apart from the outcome: an equal stamp or a missing
    // file needs no reading.
    EXPECT_EQ(probe.read, GetParam().read);
    const Document::ExternalChange change = document->checkForExternalChange(probe);
    EXPECT_EQ(change.kind, GetParam().expected);
    // Finding a change never marks a clean document as edited; only the caller's reaction may do
    // that.
    EXPECT_FALSE(document->isDirty());
    // Every outcome is reported once: the next poll finds nothing new once the
    // caller has acted as the window does.
    if (change.kind == ChangeKind::deleted) {
        // Both calls belong together: the flag records that the deletion is known, and the old
        // stamp no longer describes anything on disk.
        document->setMissingOnDisk(true);
        document->setDiskStamp(std::nullopt);
    } else if (change.kind == ChangeKind::unreadable) {
        document->setNotedUnreadableOnDisk(true);
    } else if (change.kind == ChangeKind::modified) {
        document->reload(*change.snapshot);
    }
    EXPECT_EQ(poll(*document).kind, ChangeKind::none);
}

// A new time with the same bytes costs a read but reports nothing, because the text decides. The
// first and the fourth row are settled without reading.
INSTANTIATE_TEST_SUITE_P(Files, DocumentProbeOutcomes,
    ::testing::Values(
        ProbeCase{"unchanged", [](DocumentDisk&, const QString&) {}, ChangeKind::none, Document::DiskProbe::Read::unnecessary},
        ProbeCase{"touched_with_the_same_bytes",
                  [](DocumentDisk& t, const QString& f) { static_cast<DocumentProbeOutcomes&>(t).change(f, "one\ntwo\n"); },
                  ChangeKind::none, Document::DiskProbe::Read::succeeded},
        ProbeCase{"modified",
                  [](DocumentDisk& t, const QString& f) { static_cast<DocumentProbeOutcomes&>(t).change(f, "one\n2\n"); },
                  ChangeKind::modified, Document::DiskProbe::Read::succeeded},
        ProbeCase{"deleted", [](DocumentDisk&, const QString& f) { QFile::remove(f); }, ChangeKind::deleted,
                  Document::DiskProbe::Read::unnecessary},
        ProbeCase{"unreadable",
                  [](DocumentDisk& t, const QString& f) {
                      // The length is given because the bytes contain a zero, at which a plain C
                      // string would end.
                      static_cast<DocumentProbeOutcomes&>(t).change(f, QByteArray("\x80\x00\x01", 3));
                  },
                  ChangeKind::unreadable, Document::DiskProbe::Read::failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentDisk, AModifiedCleanDocumentReloadsAsOneUndoStep)
{
    auto document = open(QStringLiteral("a.txt"), "first line\nsecond line\n");
    std::unique_ptr<FakeDocumentTextView> view(FakeDocumentTextView::make(*document));
    // The selection starts at 6 and is 15 long, so most of it lies beyond the text that will
    // replace this one.
    view->setSelectedRange(Range(6, 15));
    change(path(QStringLiteral("a.txt")), "short\r\n");
    const Document::ExternalChange found = poll(*document);
    ASSERT_EQ(found.kind, ChangeKind::modified);
    // In memory lines end in "\n" only; the "\r\n" of the file is remembered in the format.
    EXPECT_EQ(found.snapshot->contents, QStringLiteral("short\n"));

    PostCounter posts = didChangeCounter(*document);
    const int colouredBefore = view->colouredNow;
    document->reload(*found.snapshot);
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("short\n"));
    EXPECT_EQ(document->format().lineEnding, TextFormat::LineEnding::crlf);
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(path(QStringLiteral("a.txt"))));
    // The new text has 6 characters, so the start 6 is just valid and the length shrinks to 0.
    EXPECT_EQ(view->selectedRange(), Range(6, 0)); // limited to the new text
    EXPECT_EQ(view->colouredNow, colouredBefore + 1);
    EXPECT_GE(view->rulerRefreshes, 1);
    // Text, format and stamp all change, yet listeners are told once.
    EXPECT_EQ(posts.take(), 1);
    // Work put off by the reload runs here. It must neither mark the document as edited nor
    // announce it again.
    runPendingWork();
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(posts.count(), 0);
    EXPECT_EQ(document->undoManager()->undoMenuItemTitle(), QStringLiteral("Undo Reload"));

    document->undoManager()->undo();
    runPendingWork();
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("first line\nsecond line\n"));
    // The old text is back, but the file holds the new one, so the document now differs from the
    // disk.
    EXPECT_TRUE(document->isDirty());
}

TEST_F(DocumentDisk, AReloadKeepsTheScrollPositionWithinTheNewHeight)
{
    // 400 lines are far taller than the 300 pixel window, so there is room to scroll.
    QString many;
    for (int i = 0; i < 400; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    auto document = open(QStringLiteral("long.txt"), many.toUtf8());
    TextScrollView scrollView;
    auto* view = FakeDocumentTextView::make(*document);
    scrollView.setDocumentView(view);
    scrollView.resize(400, 300);
    scrollView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrollView));
    scrollView.scrollToPoint(QPointF(0, 2000));
    // Without a real scroll here, the check for 0 after the reload would pass for nothing.
    ASSERT_GT(scrollView.visibleOrigin().y(), 1000);

    // Two lines fit in the window, so 0 is the only position left. The snapshot is made by hand
    // and has no stamp, as no file is involved.
    document->reload({QStringLiteral("a\nb\n"), std::nullopt, TextFormat::defaultFormat()});
    EXPECT_EQ(scrollView.visibleOrigin().y(), 0);

    document->reload({many, std::nullopt, TextFormat::defaultFormat()});
    scrollView.scrollToPoint(QPointF(0, 1500));
    // Compares with the position really reached, which need not be exactly the 1500 asked for.
    const qreal before = scrollView.visibleOrigin().y();
    document->reload({many + QStringLiteral("more\n"), std::nullopt, TextFormat::defaultFormat()});
    EXPECT_EQ(scrollView.visibleOrigin().y(), before);
}

TEST_F(DocumentDisk, SameTextOnDiskAdoptsTheStampAndTheFormatOfACleanDocument)
{
    auto document = open(QStringLiteral("a.txt"), "x\ny\n");
    PostCounter posts = didChangeCounter(*document);
    // Every byte sequence at a line end changes but the text in memory would be the same, so this
    // isn't reported as a modification.
    change(path(QStringLiteral("a.txt")), "x\r\ny\r\n");
    EXPECT_EQ(poll(*document).kind, ChangeKind::none);
    EXPECT_EQ(document->format().lineEnding, TextFormat::LineEnding::crlf);
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(path(QStringLiteral("a.txt"))));
    // The new line ending is a change for listeners, even though the poll reports none.
    EXPECT_EQ(posts.take(), 1);

    // A dirty document keeps its format and stays dirty.
    document->setDirty(true);
    // Drops what setDirty() announced, so that the count below covers the poll alone.
    posts.take();
    change(path(QStringLiteral("a.txt")), "x\ny\n");
    EXPECT_EQ(poll(*document).kind, ChangeKind::none);
    // The file is back to "\n", but a document with edits keeps the ending it has.
    EXPECT_EQ(document->format().lineEnding, TextFormat::LineEnding::crlf);
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(posts.count(), 0);
}

TEST_F(DocumentDisk, ADeletedFileThatComesBack)
{
    auto document = open(QStringLiteral("a.txt"), "text\n");
    const QString file = path(QStringLiteral("a.txt"));
    QFile::remove(file);
    ASSERT_EQ(poll(*document).kind, ChangeKind::deleted);
    document->setMissingOnDisk(true);
    document->setDiskStamp(std::nullopt);
    document->setDirty(true);
    // The file is still gone, and the missing flag says that this was already reported.
    EXPECT_EQ(poll(*document).kind, ChangeKind::none);

    change(file, "other\n");
    // Nobody reacts to this result, so the document stays missing and dirty for the next step.
    EXPECT_EQ(poll(*document).kind, ChangeKind::modified);

    // The file comes back with just the text in the buffer. Nothing is left to save, so the poll
    // itself clears both the dirty and the missing flag.
    change(file, "text\n");
    EXPECT_EQ(poll(*document).kind, ChangeKind::none);
    EXPECT_FALSE(document->isDirty());
    EXPECT_FALSE(document->isMissingOnDisk());
}

TEST_F(DocumentDisk, StaleProbesAreDropped)
{
    auto document = open(QStringLiteral("a.txt"), "text\n");
    const QString file = path(QStringLiteral("a.txt"));
    change(file, "changed\n");
    // The probe saw the change before the user answered. Using it after the answer would ask the
    // same question again.
    const Document::DiskProbe beforeAnswer = Document::probe(requestFor(*document));
    document->acknowledgeExternalChange();
    EXPECT_EQ(document->checkForExternalChange(beforeAnswer).kind, ChangeKind::none);

    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("mine "));
    const Document::DiskProbe beforeSave = Document::probe(requestFor(*document));
    document->save(file, Document::CaretLines::trimmed);
    // The save has given the document a new state, and then another program writes. The old probe
    // must not speak for that write, but a fresh poll has to find it.
    change(file, "theirs\n");
    EXPECT_EQ(document->checkForExternalChange(beforeSave).kind, ChangeKind::none);
    EXPECT_EQ(poll(*document).kind, ChangeKind::modified);
}

TEST_F(DocumentDisk, FollowingAMovedFile)
{
    auto document = open(QStringLiteral("a.txt"), "text\n");
    const QString moved = path(QStringLiteral("b.cpp"));
    // Taken with the old path while the file was still there, and handed in only after the move.
    const Document::DiskProbe early = Document::probe(requestFor(*document));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("a.txt")), moved));
    // Set so that the checks below can show that following a move doesn't clear it.
    document->setDirty(true);
    PostCounter posts = didChangeCounter(*document);
    document->noteFileMoved(moved);
    EXPECT_EQ(posts.take(), 1);
    EXPECT_EQ(document->filePath(), moved);
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(moved));
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("text\n"));
    EXPECT_EQ(document->checkForExternalChange(early).kind, ChangeKind::none);
    // The document has taken over the new path and its stamp, so the moved file looks unchanged.
    EXPECT_EQ(poll(*document).kind, ChangeKind::none);
}

TEST_F(DocumentDisk, ADeletedFileLeavesTheDocumentMissingDirtyAndAnnounced)
{
    auto document = open(QStringLiteral("a.txt"), "text\n");
    // An earlier note that must go: a file that is gone can't be unreadable as well.
    document->setNotedUnreadableOnDisk(true);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("a.txt"))));
    int everyDocument = 0;
    // The connection ends with this object. It is destroyed before the counter that the function
    // refers to.
    QObject context;
    // The shared object speaks for all documents, so only announcements about this one are
    // counted.
    QObject::connect(&DocumentChanges::shared(), &DocumentChanges::documentDidChange, &context,
                     [&](const Document* changed) { everyDocument += changed == document.get(); });
    PostCounter posts = didChangeCounter(*document);
    document->noteDeletedOnDisk();
    EXPECT_TRUE(document->isMissingOnDisk());
    EXPECT_FALSE(document->notedUnreadableOnDisk());
    EXPECT_FALSE(document->diskStamp());
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(posts.take(), 2) << "one for the dirty flag, one for the deletion";
    EXPECT_EQ(everyDocument, 2);
    // Told again, with nothing left to change, it still announces it once.
    document->noteDeletedOnDisk();
    // The document is already dirty, so the announcement for that flag falls away and the one for
    // the deletion remains.
    EXPECT_EQ(posts.take(), 1);
    EXPECT_TRUE(document->isDirty());
}

TEST_F(DocumentDisk, AcknowledgingAndIgnoring)
{
    auto document = open(QStringLiteral("a.txt"), "text\n");
    const QString file = path(QStringLiteral("a.txt"));
    // With edits of its own the document can't simply take over the file's text, so the outcome is
    // left to the caller.
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("my "));
    change(file, "theirs\n");
    ASSERT_EQ(poll(*document).kind, ChangeKind::modified);
    document->acknowledgeExternalChange();
    EXPECT_EQ(poll(*document).kind, ChangeKind::none);
    // Acknowledging covers only the state on disk at that moment; the next write is reported
    // again.
    change(file, "theirs again\n");
    EXPECT_EQ(poll(*document).kind, ChangeKind::modified);

    document->alwaysIgnoreExternalChanges();
    change(file, "and again\n");
    const Document::DiskProbe probe = Document::probe(requestFor(*document));
    EXPECT_EQ(probe.read, Document::DiskProbe::Read::unnecessary); // never read while ignored
    EXPECT_EQ(document->checkForExternalChange(probe).kind, ChangeKind::none);
    EXPECT_EQ(document->diskStamp(), DiskStamp::forFile(file)); // follows silently
    // Ignoring covers deletion too: the poll stays silent and the buffer keeps its text.
    QFile::remove(file);
    EXPECT_EQ(poll(*document).kind, ChangeKind::none);
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("my text\n"));
}

TEST_F(DocumentDisk, ReloadingFromDisk)
{
    Document untitled;
    // A document without a file has nothing to read and answers false; a file that can't be read
    // as text throws instead.
    EXPECT_FALSE(untitled.reloadFromDisk());

    auto document = open(QStringLiteral("a.txt"), "text\n");
    document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("edited "));
    change(path(QStringLiteral("a.txt")), QByteArray("\x80\x00\x01", 3));
    try {
        document->reloadFromDisk();
        FAIL() << "binary file reloaded";
    } catch (const TextFileError& error) {
        EXPECT_EQ(error.kind(), TextFileError::Kind::notText);
    }
    // The failed read leaves text and dirty flag as they were, so the edits aren't lost.
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("edited text\n"));
    EXPECT_TRUE(document->isDirty());

    change(path(QStringLiteral("a.txt")), "\tfresh\n");
    EXPECT_TRUE(document->reloadFromDisk());
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("\tfresh\n"));
    EXPECT_TRUE(document->indentation().usesTabs); // guessed again from the new text
    // Deferred work must not turn the freshly reloaded document dirty again.
    runPendingWork();
    EXPECT_FALSE(document->isDirty());
}

TEST_F(DocumentDisk, AReloadKeepsOnlyTheFirstAndTheEmptyLastLineBookmarked)
{
    auto document = open(QStringLiteral("a.txt"), "1\n2\n3\n4\n5\n");
    // Lines 1, 2 (before the first changed line), 4 (past the new end) and
    // the empty last line.
    document->setBookmarks({0, 2, 6, 10});
    PostCounter posts(*document, &Document::bookmarksChanged);
    change(path(QStringLiteral("a.txt")), "1\n2\nthree");
    const Document::ExternalChange outcome = poll(*document);
    ASSERT_EQ(outcome.kind, ChangeKind::modified);
    document->reload(*outcome.snapshot);
    ASSERT_EQ(document->textStorage()->string(), QStringLiteral("1\n2\nthree"));
    // The empty last line's bookmark lands on the new last line.
    EXPECT_EQ(document->bookmarks(), (std::vector<int>{0, 4}));
    // Dropping two bookmarks and moving one is announced together, once.
    EXPECT_EQ(posts.count(), 1);
}
