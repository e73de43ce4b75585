// Plain text takes the text colour of the current appearance, like every
// other colour of the editor.
#include "EditorViewFixture.h"

#include "core/Defaults.h"
#include "core/Theme.h"

#include <QImage>

namespace morwick::test {
namespace {

class EditorTextColour : public EditorViewTest {
protected:
    void TearDown() override
    {
        // The setting lives in a shared store that outlasts the fixture, so it is put back before
        // a later test can read it.
        Defaults::store().setString(QStringLiteral("MorwickTheme"), QString());
        EditorViewTest::TearDown();
    }

    void switchTheme(const QString& theme)
    {
        // The setting has to be stored before the event goes out, since the view takes its colours
        // anew on that event.
        Defaults::store().setString(QStringLiteral("MorwickTheme"), theme);
        QEvent change(QEvent::ThemeChange);
        QCoreApplication::sendEvent(view, &change);
        nextTurn();
    }

    bool paints(const QColor& colour)
    {
        // Looks for an exact match of red, green and blue, so a glyph edge blended with the
        // background does not count.
        const QImage shot = view->grab().toImage();
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixelColor(x, y).rgb() == colour.rgb())
                    return true;
            }
        }
        return false;
    }
};

TEST_F(EditorTextColour, PlainTextFollowsTheAppearance)
{
    // Letters made of straight upright strokes are likely to have pixels wholly in the text
    // colour.
    open(QStringLiteral("llll IIII llll|"));
    const QColor light = Theme::editorText().resolved(ColorScheme::light);
    const QColor dark = Theme::editorText().resolved(ColorScheme::dark);
    // With equal colours the checks below could not tell a switch from none.
    ASSERT_NE(light, dark);
    EXPECT_EQ(document->textStorage()->textAttributes().foreground, light);
    switchTheme(QStringLiteral("dark"));
    EXPECT_EQ(document->textStorage()->textAttributes().foreground, dark);
    EXPECT_EQ(view->typingAttributes().foreground, dark);
    EXPECT_TRUE(paints(dark));
    EXPECT_FALSE(paints(light));
    switchTheme(QString());
    EXPECT_EQ(document->textStorage()->textAttributes().foreground, light);
}

} // namespace
} // namespace morwick::test
