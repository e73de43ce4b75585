/*
 * Runs FolderReplacement over documents held in memory and checks both the outcome it reports and
 * the text it leaves. A small struct plays the caller: its map answers the request for a path, and
 * its optional result is filled when the replacement reports its end. A test fills the map, builds
 * the replacement with callbacks from that struct, calls start() and then lets the event loop run,
 * as nothing is finished when start() returns. The callbacks keep a pointer to the struct, so it
 * is declared before the replacement and outlives it.
 */
#include "core/Document.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"
#include "support/Wait.h"
#include "window/FolderReplacement.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <map>
#include <optional>

namespace morwick {
namespace {

std::shared_ptr<Document> documentWith(const QString& text)
{
    auto document = std::make_shared<Document>();
    document->textStorage()->setString(text);
    return document;
}

struct Replacing {
    std::map<QString, std::shared_ptr<Document>> documents;
    std::optional<FolderReplacement::Outcome> outcome;

    // A path in the map yields its document; an unknown one yields a null pointer with the reason
    // in `failure`, which the outcome's skipped list then repeats word for word. `whenTaken` runs
    // just before the document is handed over, so a test can act at that moment.
    FolderReplacement::DocumentFor documentFor(std::function<void(const std::shared_ptr<Document>&)> whenTaken = {})
    {
        return [this, whenTaken](const QString& path, qsizetype, QString& failure) {
            const auto found = documents.find(path);
            if (found == documents.end()) {
                failure = QStringLiteral("cannot be read");
                return std::shared_ptr<Document>();
            }
            if (whenTaken)
                whenTaken(found->second);
            return found->second;
        };
    }
    FolderReplacement::Finished finished()
    {
        // The outcome is copied into the optional, so has_value() doubles as the signal that the
        // replacement has reported.
        return [this](const FolderReplacement::Outcome& done) { outcome = done; };
    }
};

TEST(FolderReplacement, replacesEveryFileAsOneUndoStepAndSkipsWhatItCannotHave)
{
    Replacing run;
    run.documents[QStringLiteral("/a")] = documentWith(QStringLiteral("one two one"));
    run.documents[QStringLiteral("/c")] = documentWith(QStringLiteral("nothing here"));
    // "/b" is not in the map and "/c" holds no match, so two of the three paths end up skipped,
    // each for its own reason. The group in the pattern fills $1, which turns "one" into "[o]".
    FolderReplacement replacement({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")},
                                  SearchQuery(QStringLiteral("(o)ne"), true, false, true), QStringLiteral("[$1]"),
                                  run.documentFor(), run.finished());
    replacement.start();
    EXPECT_FALSE(replacement.isFinished());
    ASSERT_EVENTUALLY(run.outcome.has_value());
    EXPECT_TRUE(replacement.isFinished());
    EXPECT_EQ(run.outcome->filesChanged, 1);
    EXPECT_EQ(run.outcome->replaced, 2);
    using Skipped = QList<std::pair<QString, QString>>;
    EXPECT_EQ(run.outcome->skipped, (Skipped{{QStringLiteral("/b"), QStringLiteral("cannot be read")},
                                             {QStringLiteral("/c"), QStringLiteral("no longer matches")}}));
    const std::shared_ptr<Document>& a = run.documents[QStringLiteral("/a")];
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("[o] two [o]"));
    EXPECT_EQ(a->undoManager()->undoActionName(), QStringLiteral("Replace All in Folder"));
    // A single undo() has to bring back both matches; two separate undo steps would leave one of
    // them replaced here.
    a->undoManager()->undo();
    EXPECT_EQ(a->textStorage()->string(), QStringLiteral("one two one"));
}

TEST(FolderReplacement, aDocumentEditedWhileItsMatchesAreFoundIsMatchedAgain)
{
    Replacing run;
    run.documents[QStringLiteral("/a")] = documentWith(QStringLiteral("foo\n"));
    // The edit is posted when the document is taken, so it lands before the
    // matches of the text as it was come back.
    const auto editLater = [](const std::shared_ptr<Document>& document) {
        // A direct call would change the text before the document is even returned. Queued, the
        // edit waits for the event loop and so meets a replacement already under way.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [document] { document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("foo foo ")); },
            Qt::QueuedConnection);
    };
    FolderReplacement replacement({QStringLiteral("/a")}, SearchQuery(QStringLiteral("foo"), true, false, false),
                                  QStringLiteral("bar"), run.documentFor(editLater), run.finished());
    replacement.start();
    ASSERT_EVENTUALLY(run.outcome.has_value());
    // The two inserted words and the original one make three. Matches of the old text alone would
    // have given one.
    EXPECT_EQ(run.outcome->replaced, 3);
    EXPECT_EQ(run.documents[QStringLiteral("/a")]->textStorage()->string(), QStringLiteral("bar bar bar\n"));
}

TEST(FolderReplacement, aReplacementDestroyedBeforeItsTurnChangesNothing)
{
    Replacing run;
    run.documents[QStringLiteral("/a")] = documentWith(QStringLiteral("foo"));
    auto replacement = std::make_unique<FolderReplacement>(
        QStringList{QStringLiteral("/a")}, SearchQuery(QStringLiteral("foo"), true, false, false), QStringLiteral("bar"),
        run.documentFor(), run.finished());
    replacement->start();
    // The replacement goes after start() but before the event loop has run, and processEvents()
    // then gives anything start() queued the chance to show itself in the text or the outcome.
    replacement.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(run.documents[QStringLiteral("/a")]->textStorage()->string(), QStringLiteral("foo"));
    EXPECT_FALSE(run.outcome.has_value());
}

} // namespace
} // namespace morwick
