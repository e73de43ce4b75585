// The settings window as a screen reader meets it: a window named by its
// title, its pane switcher a list of page tabs with the shown pane
// selected, every control named by its row's label (a combo box labelled
// through the relation, as it keeps its value as its name), and opening it
// tells a reader only a little.

#include "SettingsWindowFixture.h"

#include "core/AppSettings.h"
#include "settings/ShortcutTableView.h"
#include "support/AccessibleEventRecorder.h"
#include "support/AccessibleTree.h"
#include "support/Wait.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace morwick::test {
namespace {

// The interfaces below `root` that `wanted` accepts, depth first.
void collectAccessibles(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& wanted,
                        QList<QAccessibleInterface*>& found, int depth = 30)
{
    if (!root || depth == 0)
        return;
    if (wanted(root))
        found << root;
    for (int i = 0; i < root->childCount(); ++i)
        collectAccessibles(root->child(i), wanted, found, depth - 1);
}

class SettingsAccessibility : public SettingsWindowTest {
protected:
    QAccessibleInterface* windowElement() const { return QAccessible::queryAccessibleInterface(controller->window()); }

    QList<QAccessibleInterface*> withRole(QAccessible::Role role) const
    {
        QList<QAccessibleInterface*> found;
        collectAccessibles(windowElement(), [role](QAccessibleInterface* i) { return i->role() == role; }, found);
        return found;
    }
};

TEST_F(SettingsAccessibility, AWindowNamedByItsTitle)
{
    QAccessibleInterface* window = windowElement();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_FALSE(controller->window()->windowTitle().isEmpty());
    EXPECT_EQ(window->text(QAccessible::Name), controller->window()->windowTitle());
}

// The pane switcher is a page tab list reachable from the window; each page
// tab is named by its pane and selected while it shows; pressing one shows
// its pane and tells the reader both tabs' selection changed.
TEST_F(SettingsAccessibility, ThePaneSwitcherIsAListOfPageTabs)
{
    const QList<QAccessibleInterface*> lists = withRole(QAccessible::PageTabList);
    ASSERT_EQ(lists.size(), 1);
    QList<QAccessibleInterface*> tabs;
    collectAccessibles(lists.first(), [](QAccessibleInterface* i) { return i->role() == QAccessible::PageTab; }, tabs);
    ASSERT_GE(tabs.size(), 3);
    QStringList names;
    QAccessibleInterface* selected = nullptr;
    QAccessibleInterface* shortcuts = nullptr;
    for (QAccessibleInterface* tab : tabs) {
        names << tab->text(QAccessible::Name);
        EXPECT_FALSE(tab->state().checkable);
        if (tab->state().selected) {
            EXPECT_EQ(selected, nullptr);
            selected = tab;
        }
        if (tab->text(QAccessible::Name) == QStringLiteral("Shortcuts"))
            shortcuts = tab;
    }
    ASSERT_NE(selected, nullptr) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(selected->text(QAccessible::Name), controller->window()->windowTitle());
    ASSERT_NE(shortcuts, nullptr) << names.join(QLatin1Char(',')).toStdString();
    ASSERT_NE(shortcuts->actionInterface(), nullptr);

    AccessibleEventRecorder recorder;
    const QObject* before = selected->object();
    shortcuts->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Shortcuts"));
    EXPECT_TRUE(shortcuts->state().selected);
    EXPECT_FALSE(selected->state().selected);
    // As selection events, which Qt's bridge forwards as the selected state
    // changing (a state change event of that state it drops).
    QList<const QObject*> added;
    QList<const QObject*> removed;
    for (const AccessibleEventRecorder::Event& e : recorder.of(QAccessible::SelectionAdd))
        added << e.object;
    for (const AccessibleEventRecorder::Event& e : recorder.of(QAccessible::SelectionRemove))
        removed << e.object;
    EXPECT_EQ(removed, QList<const QObject*>{before});
    EXPECT_EQ(added, QList<const QObject*>{shortcuts->object()});
}

// Each control is named by the label of its row, and labelled by it; a
// pop-up has its value as its text, so that a reader hears the label, then
// the value.
TEST_F(SettingsAccessibility, ControlsAreNamedByTheirLabels)
{
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(child<QLineEdit>("sizeField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Font Size"));

    QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(child<QComboBox>("interfaceSizePopup"));
    ASSERT_NE(popup, nullptr);
    QStringList labels;
    for (const auto& [label, relation] : popup->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList{QStringLiteral("Interface Size")});
    EXPECT_EQ(popup->text(QAccessible::Name), QStringLiteral("Interface Size"));
    QAccessibleTextInterface* value = popup->textInterface();
    ASSERT_NE(value, nullptr) << "a reader hears no value";
    EXPECT_EQ(value->text(0, value->characterCount()), child<QComboBox>("interfaceSizePopup")->currentText());

    // No control that takes the focus is left without a name or a label.
    QStringList unnamed;
    for (QWidget* widget : controller->window()->findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(controller->window()))
            continue;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
        if (!element || !element->text(QAccessible::Name).trimmed().isEmpty()
            || !element->relations(QAccessible::Label).isEmpty())
            continue;
        unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('/') + widget->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
}

// Opening the window tells a reader what appeared, not a change for each of
// its rows: no name changes by the hundred, none of a shortcut's value.
class SettingsWindowOpening : public SettingsWindowTest {
protected:
    void SetUp() override { Prompter::setScript([](const std::shared_ptr<Prompter::Pending>&) {}); }
};

TEST_F(SettingsWindowOpening, TellsAReaderOnlyALittle)
{
    AccessibleEventRecorder recorder;
    controller = std::make_unique<SettingsWindowController>([] { return makeMenu(); });
    controller->showWindow();
    controller->selectPane(QStringLiteral("Shortcuts"));
    controller->selectPane(QStringLiteral("Editor"));
    QCoreApplication::processEvents();
    // What the shown panes filled in, not hundreds.
    EXPECT_LE(recorder.of(QAccessible::NameChanged).size(), 40u);
    EXPECT_LE(recorder.of(QAccessible::DescriptionChanged).size(), 20u);
    EXPECT_LE(recorder.of(QAccessible::ValueChanged).size(), 20u);
    EXPECT_LE(recorder.events().size(), 400u);
}

// What the window holds is told when it is made. Showing the window, or a
// change of the editor's style, tells a reader only what changed: no
// shortcut row again (with the whole menu, a name and a description for
// each of a hundred rows and more), no combo box renamed, no switch
// checked anew, no field's text taken out and put back.
TEST_F(SettingsWindowOpening, ShowingItAndAStyleChangeTellOnlyWhatChanged)
{
    controller = std::make_unique<SettingsWindowController>([] { return makeMenu(); });
    const auto* table = controller->window()->findChild<ShortcutTableView*>();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->count(), 5);
    const QObject* sizeField = child<QLineEdit>("sizeField");
    AccessibleEventRecorder recorder;
    const auto expectNoNews = [&](const char* when) {
        EXPECT_TRUE(recorder.of(QAccessible::DescriptionChanged).empty()) << when;
        EXPECT_TRUE(recorder.of(QAccessible::NameChanged).empty()) << when;
        for (const AccessibleEventRecorder::Event& event : recorder.of(QAccessible::StateChanged))
            EXPECT_EQ(event.object, controller->window()) << when << ": only the window becomes active";
        for (const AccessibleEventRecorder::Event& event : recorder.of(QAccessible::TableModelChanged))
            EXPECT_NE(event.object, table) << when << ": the shortcut rows were made again";
    };
    controller->showWindow();
    QCoreApplication::processEvents();
    expectNoNews("showing");
    EXPECT_TRUE(recorder.events(sizeField).isEmpty()) << "the size field was set to what it showed";

    recorder.clear();
    const double size = AppSettings::fontSize() + 2;
    AppSettings::setFontSize(size);
    ASSERT_EVENTUALLY(child<QLineEdit>("sizeField")->text() == QString::number(size));
    expectNoNews("a style change");
}

} // namespace
} // namespace morwick::test
