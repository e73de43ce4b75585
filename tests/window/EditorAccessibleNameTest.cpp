// A screen reader names each editor as its tab is titled, and hears the new
// name when the document is saved under another.

#include "WindowFixture.h"

#include "support/AccessibleEventRecorder.h"

#include "editor/EditorTextView.h"
#include "window/DocumentSaver.h"

#include <QAccessible>

namespace morwick {
namespace {

using test::AccessibleEventRecorder;
using test::WindowFixture;

// Asks Qt's accessibility layer, not the tabs, for an editor's name, so the checks cover what a
// screen reader is told. One test opens three tabs and compares the names in tab order. The other
// saves an untitled document, answers the save panel itself and counts the name change events sent
// for that one view. An object without an accessible interface yields an empty name, which fails a
// comparison instead of crashing the test.
class EditorAccessibleName : public WindowFixture {
protected:
    static QString nameOf(QObject* view)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }
};

TEST_F(EditorAccessibleName, EachEditorIsNamedAsItsTab)
{
    controller->documentOpener().newTab();
    controller->documentOpener().open(write(QStringLiteral("notes.txt"), "n"), std::nullopt, true,
                                      OpenPolicy::insertAfterActive);
    // This file lies in a subfolder and is opened with a different third argument, yet it too must
    // have a text view, named plan.md without its folder.
    controller->documentOpener().open(write(QStringLiteral("sub/plan.md"), "p"), std::nullopt, false,
                                      OpenPolicy::insertAfterActive);
    const QList<PaneViewController::Tab>& tabs = pane()->tabs();
    ASSERT_EQ(tabs.size(), 3);
    QStringList names;
    for (const PaneViewController::Tab& tab : tabs) {
        ASSERT_NE(tab.textView, nullptr);
        names << nameOf(tab.textView);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("untitled"), QStringLiteral("notes.txt"), QStringLiteral("plan.md")}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tabs[1].textView)->role(), QAccessible::EditableText);
}

TEST_F(EditorAccessibleName, SavingUnderANewNameRenamesTheEditorAndTellsIt)
{
    controller->documentOpener().newTab();
    type(*pane()->activeDocument(), QStringLiteral("draft\n"));
    QPointer<EditorTextView> view = pane()->activeTab()->textView;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(nameOf(view), QStringLiteral("untitled"));

    // Recording starts after the typing, so the events counted below come from the save.
    AccessibleEventRecorder recorder;
    controller->documentSaver().saveDocument();
    const std::shared_ptr<Prompter::Pending> panel = nextPrompt();
    ASSERT_NE(panel, nullptr);
    panel->choose({folder.filePath(QStringLiteral("saved.txt"))});
    ASSERT_EVENTUALLY(nameOf(view) == QStringLiteral("saved.txt"));
    int renamed = 0;
    for (const AccessibleEventRecorder::Event& e : recorder.events()) {
        if (e.object == view && e.type == QAccessible::NameChanged)
            ++renamed;
    }
    EXPECT_EQ(renamed, 1);
}

} // namespace
} // namespace morwick
