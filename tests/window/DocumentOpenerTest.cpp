// The document opener without a window: a pane set of two panes, a sidebar
// and a status bar, and what the panes' tabs show afterwards.

#include "core/Document.h"
#include "textmodel/TextStorage.h"
#include "sidebar/SidebarViewController.h"
#include "window/DocumentOpener.h"
#include "window/WindowServices.h"
#include "window/PaneSet.h"
#include "window/PaneViewController.h"
#include "window/StatusBarView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace morwick {
namespace {

class DocumentOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        panes.add(first);
        panes.add(second);
        QObject::connect(&panes, &PaneSet::focusChanged, &panes,
                         [this](PaneViewController* pane) { focusChanges << pane; });
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    std::shared_ptr<Document> open(const QString& path)
    {
        return opener.open(path, std::nullopt, true, OpenPolicy::insertAfterActive);
    }

    // The files the pane's tabs show, in tab order.
    static QStringList files(const PaneViewController* pane)
    {
        QStringList names;
        for (const PaneViewController::Tab& tab : pane->tabs())
            names << tab.document->filePath().value_or(QString());
        return names;
    }

    QTemporaryDir folder;
    // The panes focusChanged named, in turn.
    QList<PaneViewController*> focusChanges;
    PaneSet panes;
    PaneViewController* first = new PaneViewController; // the set's
    PaneViewController* second = new PaneViewController;
    SidebarViewController sidebar;
    StatusBarView statusBar;
    WindowServices services;
    DocumentOpener opener{nullptr, nullptr, panes, sidebar, statusBar, services};
};

// Which pane is focused (-1: none) and the pane a file then opens in.
struct TargetCase {
    const char* name;
    int focused;
    int expected;
};

class DocumentOpenerTarget : public DocumentOpenerTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(DocumentOpenerTarget, AFileOpensInTheFocusedPaneElseTheFirst)
{
    const TargetCase& c = GetParam();
    const QList<PaneViewController*> both{first, second};
    panes.setFocusedPane(c.focused < 0 ? nullptr : both[c.focused]);
    const QString path = write(QStringLiteral("notes.md"), "one two\n");

    const std::shared_ptr<Document> shown = open(path);

    ASSERT_NE(shown, nullptr);
    PaneViewController* target = both[c.expected];
    PaneViewController* other = both[1 - c.expected];
    EXPECT_EQ(files(target), QStringList{path});
    EXPECT_EQ(target->activeDocument(), shown.get());
    EXPECT_TRUE(other->tabs().isEmpty());
    EXPECT_EQ(shown->textStorage()->string(), QStringLiteral("one two\n"));
}

INSTANTIATE_TEST_SUITE_P(Panes, DocumentOpenerTarget,
                         ::testing::Values(TargetCase{"NoneFocused", -1, 0}, TargetCase{"FirstFocused", 0, 0},
                                           TargetCase{"SecondFocused", 1, 1}),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

// A document already open is not read again: in its own pane its tab comes
// to the front, in the other pane a tab shows the same document.
TEST_F(DocumentOpenerTest, AnOpenDocumentComesToTheFrontInItsPane)
{
    const QString a = write(QStringLiteral("a.txt"), "alpha\n");
    const QString b = write(QStringLiteral("b.txt"), "beta\n");
    panes.setFocusedPane(first);
    const std::shared_ptr<Document> alpha = open(a);
    const std::shared_ptr<Document> beta = open(b);
    ASSERT_EQ(first->activeDocument(), beta.get());
    write(QStringLiteral("a.txt"), "changed on disk\n");

    EXPECT_EQ(open(a), alpha);
    EXPECT_EQ(files(first), (QStringList{a, b}));
    EXPECT_EQ(first->activeDocument(), alpha.get());
    EXPECT_TRUE(second->tabs().isEmpty());
    EXPECT_EQ(alpha->textStorage()->string(), QStringLiteral("alpha\n"));

    panes.setFocusedPane(second);
    EXPECT_EQ(open(a), alpha);
    EXPECT_EQ(files(second), QStringList{a});
    EXPECT_EQ(second->tabs().front().document, alpha);
    EXPECT_EQ(panes.openCount(alpha.get()), 2);
    EXPECT_EQ(panes.documents(), (QList<std::shared_ptr<Document>>{alpha, beta}));
}

// Revealing selects the document's tab in the pane that shows it and makes
// that pane the focused one.
TEST_F(DocumentOpenerTest, RevealingADocumentFocusesThePaneShowingIt)
{
    const QString a = write(QStringLiteral("a.txt"), "alpha\n");
    const QString b = write(QStringLiteral("b.txt"), "beta\n");
    panes.setFocusedPane(first);
    const std::shared_ptr<Document> alpha = open(a);
    open(b);
    panes.setFocusedPane(second);
    open(b);
    focusChanges.clear();

    panes.reveal(alpha.get());

    EXPECT_EQ(panes.focusedPane(), first);
    EXPECT_EQ(first->activeDocument(), alpha.get());
    EXPECT_EQ(files(second), QStringList{b});
    EXPECT_EQ(focusChanges, QList<PaneViewController*>{first});
}

// A new tab opens an untitled document in the target pane and focuses it.
TEST_F(DocumentOpenerTest, NewTabGoesToTheTargetPane)
{
    panes.setFocusedPane(second);
    focusChanges.clear();
    opener.newTab();
    EXPECT_TRUE(first->tabs().isEmpty());
    ASSERT_EQ(second->tabs().size(), 1);
    EXPECT_FALSE(second->tabs().front().document->filePath());
    EXPECT_EQ(panes.focusedPane(), second);
    EXPECT_EQ(focusChanges, QList<PaneViewController*>{second});
}

} // namespace
} // namespace morwick
