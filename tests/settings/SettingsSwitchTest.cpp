// The Editor tab's switches as the settings window draws them, in each
// appearance: the track stands out from the window and the knob from the
// track, off as well as on, disabled as well as enabled; and a click
// anywhere on one flips it while it is enabled.

#include "app/AppDelegate.h"
#include "app/Launching.h"
#include "app/SettingsWindows.h"
#include "app/ThemeSetting.h"
#include "platform/Prompter.h"
#include "settings/SettingsWindowController.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace morwick::test {
namespace {

using Look = std::tuple<ThemeSetting::Theme, bool /* on */, bool /* enabled */>;

// The largest difference of one colour channel.
int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class SwitchLook : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        Prompter::setScript([](const std::shared_ptr<Prompter::Pending>&) {});
        delegate = morwick::test::launch();
    }

    void TearDown() override
    {
        delegate.reset();
        Prompter::setScript({});
    }

    std::unique_ptr<AppDelegate> delegate;
};

// Told apart at a glance: a step of a sixteenth of the channel's range.
constexpr int visible = 16;

TEST_P(SwitchLook, TrackAndKnobStandOut)
{
    const auto [theme, on, enabled] = GetParam();
    delegate->themeSetting().setTheme(theme);
    delegate->settingsWindows().showSettings();
    SettingsWindowController* settings = delegate->settingsWindows().settingsWindowController();
    ASSERT_TRUE(settings);
    settings->selectPane(QStringLiteral("Editor"));
    QWidget* window = settings->window();
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("autoPairSwitch"));
    auto* sections = window->findChild<QListWidget*>(QStringLiteral("editorSectionTable"));
    ASSERT_TRUE(box && sections);
    for (int row = 0; row < sections->count() && !box->isVisible(); ++row)
        sections->setCurrentRow(row);
    ASSERT_TRUE(box->isVisible());
    {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    box->setEnabled(enabled);
    QCoreApplication::sendPostedEvents();

    const QImage shot = window->grab().toImage();
    const QRect area(box->mapTo(window, QPoint()), box->size());
    const int middle = area.center().y();
    const int half = area.height() / 2;
    const QColor background = shot.pixelColor(area.left() - 4, middle);
    // The knob sits at the end that names the state; the track shows at the other.
    const QColor track = shot.pixelColor(on ? area.left() + half : area.right() - half, middle);
    const QColor knob = shot.pixelColor(on ? area.right() - half : area.left() + half, middle);
    EXPECT_GE(distance(track, background), visible)
        << "track " << track.name().toStdString() << " on " << background.name().toStdString();
    EXPECT_GE(distance(knob, track), visible) << "knob " << knob.name().toStdString() << " on " << track.name().toStdString();

    // The whole switch takes the click, the far end of the track too.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(on ? half : box->width() - half, box->height() / 2));
    EXPECT_EQ(box->isChecked(), enabled ? !on : on);
}

std::string lookName(const ::testing::TestParamInfo<Look>& info)
{
    const auto& [theme, on, enabled] = info.param;
    return std::string(theme == ThemeSetting::Theme::dark ? "dark" : "light") + (on ? "_on" : "_off")
           + (enabled ? "_enabled" : "_disabled");
}

INSTANTIATE_TEST_SUITE_P(Looks, SwitchLook,
                         ::testing::Combine(::testing::Values(ThemeSetting::Theme::light, ThemeSetting::Theme::dark),
                                            ::testing::Bool(), ::testing::Bool()),
                         lookName);

} // namespace
} // namespace morwick::test
