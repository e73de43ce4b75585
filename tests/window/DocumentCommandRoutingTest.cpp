// The document commands of a window are answered by the presenter that owns
// them, and a command sent to the window reaches it.

#include "core/Document.h"
#include "textmodel/TextStorage.h"
#include "window/DocumentOpener.h"
#include "window/DocumentCloser.h"
#include "window/DocumentSaver.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace morwick {
namespace {

// Names the one presenter that must answer a command. With two values, a single row settles the
// expected answer of both presenters.
enum class Owner { saver, closer };

struct RoutingRow {
    const char* name;
    const char* action;
    Owner owner;
};

class DocumentCommandRouting : public ::testing::TestWithParam<RoutingRow> {};

// For closeTab: the window and the closer must say yes and the saver no. A command answered by
// both presenters, or by the wrong one, fails its row, and so does one the window does not offer.
// No document is opened first, so answering must not depend on one.
TEST_P(DocumentCommandRouting, OnlyItsPresenterAnswersAndTheWindowOffersIt)
{
    const RoutingRow& row = GetParam();
    const QString action = QString::fromLatin1(row.action);
    MorwickWindowController controller(false);
    EXPECT_TRUE(controller.respondsTo(action));
    EXPECT_EQ(controller.documentSaver().respondsTo(action), row.owner == Owner::saver);
    EXPECT_EQ(controller.documentCloser().respondsTo(action), row.owner == Owner::closer);
}

// A new document command of either presenter needs a row here. The names use underscores because
// test names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, DocumentCommandRouting,
    ::testing::Values(RoutingRow{"save", "saveDocument:", Owner::saver},
                      RoutingRow{"save_as", "saveDocumentAs:", Owner::saver},
                      RoutingRow{"save_all", "saveAllDocuments:", Owner::saver},
                      RoutingRow{"revert", "revertDocumentToSaved:", Owner::saver},
                      RoutingRow{"print", "printDocument:", Owner::saver},
                      RoutingRow{"close_tab", "closeTab:", Owner::closer},
                      RoutingRow{"close_other_tabs", "closeOtherTabs:", Owner::closer},
                      RoutingRow{"close_all_tabs", "closeAllTabs:", Owner::closer},
                      RoutingRow{"close_pane", "closePane:", Owner::closer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentCommands, CloseTabSentToTheWindowClosesTheActiveTab)
{
    MorwickWindowController controller(false);
    PaneViewController* pane = controller.panes().first();
    // Both documents are untitled and empty, so only their addresses tell them apart in the checks
    // below.
    const auto kept = std::make_shared<Document>();
    const auto closed = std::make_shared<Document>();
    pane->open(kept, nullptr, true, OpenPolicy::insertAfterActive);
    pane->open(closed, nullptr, true, OpenPolicy::insertAfterActive);
    ASSERT_EQ(pane->activeDocument(), closed.get());
    controller.perform(QStringLiteral("closeTab:"), nullptr);
    // The pane began without tabs, so one left means that just the active tab was closed. The
    // document opened first then becomes the active one.
    ASSERT_EQ(pane->tabs().size(), 1);
    EXPECT_EQ(pane->activeDocument(), kept.get());
}

TEST(DocumentCommands, SaveSentToTheWindowWritesTheActiveFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("note.txt"));
    {
        // The inner scope destroys the QFile, which flushes and closes it, before the window reads
        // the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("note");
    }
    MorwickWindowController controller(false);
    const std::shared_ptr<Document> document = controller.documentOpener().open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_NE(document, nullptr);
    // Offset 4 is the end of "note", so the insertion makes "notes" and leaves the document with a
    // change to save.
    document->textStorage()->replaceCharacters(Range(4, 0), QStringLiteral("s"));
    controller.perform(QStringLiteral("saveDocument:"), nullptr);
    // Checked straight after the command, without waiting: saving a document that already has a
    // path must be finished when perform returns.
    EXPECT_FALSE(document->isDirty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the exact bytes, so a line break added at the end while saving would fail here.
    EXPECT_EQ(file.readAll(), QByteArray("notes"));
}

} // namespace
} // namespace morwick
