// The settings window follows a change of theme while it is open: what it
// shows on the window's own surface is drawn in the new theme's colours.

#include "SettingsWindowFixture.h"

#include "core/Defaults.h"

#include <QApplication>
#include <QRect>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>

#include <algorithm>

namespace morwick::test {
namespace {

// A palette of light text on dark surfaces, as the dark theme sets it.
QPalette darkSurfaces()
{
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2b);
    const QColor text(0xec, 0xef, 0xf4);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, window);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    return palette;
}

// The lightest pixel of what `widget` draws in `area` (all of it when
// empty), as a grey level.
int lightestOf(QWidget* widget, const QRect& area = {})
{
    const QImage image = widget->grab(area.isEmpty() ? widget->rect() : area).toImage();
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lightest = std::max(lightest, qGray(image.pixel(x, y)));
    }
    return lightest;
}

class SettingsThemeChange : public SettingsWindowTest {
protected:
    void TearDown() override
    {
        QApplication::setPalette(m_palette);
        Defaults::store().remove(QStringLiteral("MorwickTheme"));
        SettingsWindowTest::TearDown();
    }

    // The application's switch to the dark theme, as its theme command makes it.
    void switchToDark()
    {
        Defaults::store().setString(QStringLiteral("MorwickTheme"), QStringLiteral("dark"));
        QApplication::setPalette(darkSurfaces());
        controller->refresh();
        runQueuedEvents();
    }

private:
    const QPalette m_palette = QApplication::palette();
};

TEST_F(SettingsThemeChange, TheSectionListAndTheSizeFieldAreDrawnInTheDarkThemesText)
{
    auto* sections = child<QListWidget>("editorSectionTable");
    auto* size = child<QLineEdit>("sizeField");
    ASSERT_TRUE(sections && size);
    switchToDark();
    // Light text: what is drawn has pixels far lighter than the dark
    // surface, which the old theme's dark text never has.
    // A row that is not selected (the selected one is drawn in the accent).
    ASSERT_EQ(sections->currentRow(), 0);
    EXPECT_GT(lightestOf(sections->viewport(), sections->visualItemRect(sections->item(2))), 170);
    EXPECT_GT(lightestOf(size), 170);
    EXPECT_EQ(sections->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    EXPECT_EQ(size->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
}

} // namespace
} // namespace morwick::test
