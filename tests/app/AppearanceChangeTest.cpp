/*
 * Switches the theme of a launched application and measures, in pictures of its widgets, whether
 * their text still stands out from its ground. The fixture launches in one theme and opens the
 * settings window; each test then chooses the other theme, lets events run and grabs a widget,
 * whose contrast has to reach one shared limit. The application palette and the Prompter script
 * outlive a test, so the fixture puts the palette back and clears the script at the end.
 */
#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "app/SettingsWindows.h"
#include "app/ThemeSetting.h"
#include "platform/Prompter.h"
#include "settings/FeedbackFormView.h"
#include "settings/SettingsWindowController.h"
#include "widgets/RoundedFieldBox.h"
#include "window/MorwickWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>

#include <cmath>
#include <memory>

using namespace morwick;

namespace {

// The relative luminance of an sRGB colour.
double luminance(const QColor& colour)
{
    // Undoes the sRGB curve, which is a straight line near black and a power above it: 0.5 comes
    // out as about 0.214.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter. Black and
    // white give 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text in part of a picture of a widget: between the
// picture's most common colour there (the ground) and the pixel that stands
// out most from it (the core of a letter).
double textContrast(QWidget* widget, const QRect& area)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect part = area.intersected(QRect(QPoint(0, 0), widget->size()));
    QHash<QRgb, int> counts;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    // The lowest contrast there is: a blank or empty area returns 1 and so fails the tests' limit.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(ground), QColor(it.key())));
    return best;
}

// A child's area inside an ancestor, less a margin that keeps rounded
// corners and borders out.
QRect innerArea(const QWidget* child, const QWidget* ancestor, int margin)
{
    // The ancestor has to be a parent of the child, however distant, for mapTo. A 100x30 child at
    // (10, 5) with a margin of 4 gives 92x22 at (14, 9).
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size()).adjusted(margin, margin, -margin, -margin);
}

struct SwitchRow {
    const char* name;
    ThemeSetting::Theme before;
    ThemeSetting::Theme after;
};

class AppearanceChange : public ::testing::TestWithParam<SwitchRow> {
protected:
    void SetUp() override
    {
        Prompter::setScript([](const std::shared_ptr<Prompter::Pending>&) {});
        // The windows are built in one appearance, then the other is chosen.
        auto unlaunched = std::make_unique<AppDelegate>();
        unlaunched->themeSetting().setTheme(GetParam().before);
        delegate = morwick::test::launch(std::move(unlaunched));
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        controller = delegate->windowControllers().front();
        controller->window()->show();
        // Builds the settings window before the theme changes. The feedback test finds its form in
        // it without showing a pane first.
        delegate->settingsWindows().showSettingsPane(QStringLiteral("Help"));
        ASSERT_TRUE(delegate->settingsWindows().settingsWindowController());
        settings = delegate->settingsWindows().settingsWindowController()->window();
    }

    void TearDown() override
    {
        delegate.reset();
        QApplication::setPalette(palette);
        Prompter::setScript({});
    }

    // Shows a settings pane and lays it out.
    void showPane(const QString& label)
    {
        delegate->settingsWindows().showSettingsPane(label);
        settings->layout()->activate();
        QApplication::processEvents();
    }

    // Read when the fixture is constructed, so before SetUp chooses a theme; TearDown needs this
    // earlier palette.
    const QPalette palette = QApplication::palette();
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    QWidget* settings = nullptr;
};

constexpr double readable = 4.5;

TEST_P(AppearanceChange, TheMenuBarStaysReadable)
{
    auto* bar = controller->window()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    delegate->themeSetting().setTheme(GetParam().after);
    QApplication::processEvents();
    // A bar with no width would measure as contrast 1; this tells a missing layout from unreadable
    // text.
    ASSERT_GT(bar->width(), 0);
    EXPECT_GE(textContrast(bar, bar->rect()), readable);
}

TEST_P(AppearanceChange, TheFeedbackFormStaysReadable)
{
    auto* form = settings->findChild<FeedbackFormView*>();
    ASSERT_TRUE(form);
    form->messageView()->setPlainText(QStringLiteral("Wrapped lines jump when the window narrows."));
    form->emailField()->setText(QStringLiteral("someone@example.org"));
    delegate->themeSetting().setTheme(GetParam().after);
    showPane(QStringLiteral("Help"));
    // The box is grabbed rather than the field inside it, so the ground the letters are measured
    // against is the one seen in the box.
    EXPECT_GE(textContrast(form->messageBox(), innerArea(form->messageView(), form->messageBox(), 4)), readable);
    EXPECT_GE(textContrast(form->emailBox(), innerArea(form->emailField(), form->emailBox(), 2)), readable);
}

TEST_P(AppearanceChange, TheAcknowledgementsStayReadable)
{
    // Shown once in the old theme, so that the view exists when the theme changes, and again
    // afterwards to be laid out for the picture.
    showPane(QStringLiteral("About"));
    auto* notices = settings->findChild<QPlainTextEdit*>(QStringLiteral("noticeView"));
    ASSERT_TRUE(notices);
    delegate->themeSetting().setTheme(GetParam().after);
    showPane(QStringLiteral("About"));
    QWidget* panel = notices->parentWidget();
    EXPECT_GE(textContrast(panel, innerArea(notices->viewport(), panel, 6)), readable);
}

INSTANTIATE_TEST_SUITE_P(Switches, AppearanceChange,
    ::testing::Values(SwitchRow{"light_to_dark", ThemeSetting::Theme::light, ThemeSetting::Theme::dark},
                      SwitchRow{"dark_to_light", ThemeSetting::Theme::dark, ThemeSetting::Theme::light}),
    [](const ::testing::TestParamInfo<SwitchRow>& info) { return std::string(info.param.name); });

} // namespace
