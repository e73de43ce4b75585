// A new untitled tab is drawn as the editor settings say from its first
// character: the text is laid out in the prose font at the editor's size and
// on the editor's tab stops, however the tab came to be, as a restored text
// is.

#include "WindowFixture.h"

#include "core/AppSettings.h"
#include "editor/EditorTextView.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "window/DocumentOpener.h"
#include "window/TabBarView.h"

#include <QFontMetricsF>

#include <memory>

namespace morwick::test {
namespace {

class UntitledTabStyling;

struct UntitledBirth {
    const char* name;
    // Makes the untitled tab and returns its editor.
    EditorTextView* (*make)(UntitledTabStyling&);
};

void PrintTo(const UntitledBirth& birth, std::ostream* out)
{
    *out << birth.name;
}

class UntitledTabStyling : public WindowFixture, public ::testing::WithParamInterface<UntitledBirth> {
public:
    static constexpr double fontSize = 21;
    static constexpr int tabWidth = 6;

    void SetUp() override
    {
        AppSettings::setFontSize(fontSize);
        AppSettings::setTabWidth(tabWidth);
        WindowFixture::SetUp();
    }

    void TearDown() override
    {
        secondWindow.reset();
        WindowFixture::TearDown();
    }

    static EditorTextView* activeEditor(PaneViewController* pane)
    {
        const std::optional<PaneViewController::Tab> tab = pane ? pane->activeTab() : std::nullopt;
        return tab ? tab->textView.data() : nullptr;
    }

    using WindowFixture::controller;
    using WindowFixture::pane;
    std::unique_ptr<MorwickWindowController> secondWindow;
};

const UntitledBirth births[] = {
    {"newTabCommand",
     [](UntitledTabStyling& t) {
         t.controller->documentOpener().newTab();
         return UntitledTabStyling::activeEditor(t.pane());
     }},
    {"tabBarPlusButton",
     [](UntitledTabStyling& t) {
         t.pane()->tabBar()->onNewTab();
         return UntitledTabStyling::activeEditor(t.pane());
     }},
    {"newWindowsFirstTab",
     [](UntitledTabStyling& t) {
         t.secondWindow = std::make_unique<MorwickWindowController>(true);
         return UntitledTabStyling::activeEditor(t.secondWindow->panes().value(0));
     }},
    {"restoredUntitledText",
     [](UntitledTabStyling& t) {
         std::shared_ptr<Document> restored = Document::restoringFrom(std::nullopt, QStringLiteral("a\tb"));
         t.pane()->open(restored, nullptr, true, OpenPolicy::insertAfterActive);
         return UntitledTabStyling::activeEditor(t.pane());
     }},
};

TEST_P(UntitledTabStyling, LaysOutInTheEditorFontOnTheEditorTabStops)
{
    EditorTextView* editor = GetParam().make(*this);
    ASSERT_NE(editor, nullptr);
    auto* document = dynamic_cast<Document*>(editor->delegate());
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->filePath());
    TextStorage* storage = document->textStorage();
    if (storage->length() == 0)
        storage->replaceCharacters(Range(0, 0), QStringLiteral("a\tb"));
    ASSERT_EQ(storage->string(), QStringLiteral("a\tb"));

    const QFont font = AppSettings::font(AppSettings::FontCategory::prose);
    ASSERT_EQ(font.pointSizeF(), fontSize);
    EXPECT_EQ(editor->typingAttributes().font, font);
    EXPECT_EQ(storage->textAttributes().font, font);

    // Read back from the layout: a letter as wide as the font draws it, the
    // tab reaching the first stop of six zeros, rows as high as the font's.
    LayoutManager* layout = editor->layoutManager();
    ASSERT_NE(layout, nullptr);
    const QFontMetricsF metrics(font);
    const double start = layout->location(0).x();
    EXPECT_NEAR(layout->location(1).x() - start, metrics.horizontalAdvance(QLatin1Char('a')), 0.5);
    EXPECT_NEAR(layout->location(2).x() - start, tabWidth * metrics.horizontalAdvance(QLatin1Char('0')), 1.0);
    EXPECT_DOUBLE_EQ(layout->rowHeight(), LayoutManager::defaultLineHeight(font) + AppSettings::lineSpacing(font));
}

INSTANTIATE_TEST_SUITE_P(Births, UntitledTabStyling, ::testing::ValuesIn(births),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick::test
