// The overlay scrim: fading in and out, removal, the dismiss click, a
// fade-in that arrives during a fade-out, the panel drawn as one picture
// while it fades, the views beneath left alone by a fade's frames, and a
// list growing or shrinking in the panel repainting the list and the shadow
// only.

#include "core/Theme.h"
#include "quickopen/PanelShadow.h"
#include "quickopen/QuickOpenPanelView.h"
#include "quickopen/QuickOpenScrimView.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QPainter>
#include <QPaintEvent>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>
#include <cstdlib>

using namespace morwick;

namespace {

class Scrim : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(600, 400);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        scrim = new QuickOpenScrimView;
        panel = new QuickOpenPanelView(scrim);
        panel->setGeometry(100, 42, 200, 100);
    }
    void TearDown() override { delete scrim.data(); }

    void show()
    {
        scrim->setParent(&host);
        scrim->setGeometry(host.rect());
        scrim->fadeIn();
    }

    QWidget host;
    QPointer<QuickOpenScrimView> scrim;
    QuickOpenPanelView* panel = nullptr;
};

// Holds the scrim's running fade `milliseconds` into it.
QVariantAnimation* holdFade(QuickOpenScrimView* scrim, int milliseconds)
{
    for (QVariantAnimation* fade : scrim->findChildren<QVariantAnimation*>()) {
        if (fade->state() == QAbstractAnimation::Running) {
            fade->pause();
            fade->setCurrentTime(milliseconds);
            return fade;
        }
    }
    return nullptr;
}

// A view that paints itself in one colour (red unless told) and counts its
// paintings.
class RedView : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    QColor colour = Qt::red;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), colour);
    }
};

// `top` drawn over `beneath` at `opacity` (both opaque colours).
QColor over(const QColor& beneath, const QColor& top, double opacity)
{
    const auto mix = [opacity](double a, double b) { return a * (1 - opacity) + b * opacity; };
    return QColor::fromRgbF(float(mix(beneath.redF(), top.redF())), float(mix(beneath.greenF(), top.greenF())),
                            float(mix(beneath.blueF(), top.blueF())));
}

bool isNear(const QColor& actual, const QColor& expected)
{
    return std::abs(actual.red() - expected.red()) <= 3 && std::abs(actual.green() - expected.green()) <= 3
           && std::abs(actual.blue() - expected.blue()) <= 3;
}

void expectNear(const QColor& actual, const QColor& expected, const char* what)
{
    EXPECT_TRUE(isNear(actual, expected)) << what << ": " << actual.name().toStdString() << " instead of "
                                          << expected.name().toStdString();
}

TEST_F(Scrim, withoutAHostFadingOutDoesNothing)
{
    bool called = false;
    scrim->fadeOutAndRemove([&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(scrim->isDismissing());
}

TEST_F(Scrim, withoutMotionItLeavesAtOnce)
{
    show();
    EXPECT_EQ(scrim->alpha(), 1.0);
    bool called = false;
    scrim->fadeOutAndRemove([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(scrim->parentWidget(), nullptr);
    EXPECT_EQ(scrim->alpha(), 1.0);
}

TEST_F(Scrim, aClickOnTheDimmedAreaDismissesAndOnThePanelDoesNot)
{
    show();
    int dismissals = 0;
    scrim->onDismiss = [&] { ++dismissals; };
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(dismissals, 0);
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(5, 300));
    EXPECT_EQ(dismissals, 1);
}

TEST_F(Scrim, aFadeInDuringAFadeOutKeepsItShown)
{
    scrim->setAnimationOverride(true);
    show();
    ASSERT_EVENTUALLY(scrim->alpha() == 1.0);
    bool removedByTheFirst = false;
    scrim->fadeOutAndRemove([&] { removedByTheFirst = true; });
    EXPECT_TRUE(scrim->isDismissing());
    EXPECT_EQ(scrim->parentWidget(), &host);
    scrim->fadeIn();
    EXPECT_FALSE(scrim->isDismissing());
    ASSERT_EVENTUALLY(scrim->alpha() == 1.0);
    EXPECT_FALSE(removedByTheFirst);
    EXPECT_EQ(scrim->parentWidget(), &host);

    // A fade-out started later ends later: once it has removed the scrim,
    // the first one would have ended too.
    bool removedByTheSecond = false;
    scrim->fadeOutAndRemove([&] { removedByTheSecond = true; });
    ASSERT_EVENTUALLY(removedByTheSecond);
    EXPECT_FALSE(removedByTheFirst);
    EXPECT_EQ(scrim->parentWidget(), nullptr);
    EXPECT_FALSE(scrim->isDismissing());
    EXPECT_EQ(scrim->alpha(), 1.0);
}

// While the panel fades it is drawn as one picture at the fade's opacity,
// not through an effect and not by painting its live views; once the fade
// ends the views paint themselves again.
TEST_F(Scrim, whileItFadesThePanelIsOnePictureAtTheFadesOpacity)
{
    auto* view = new RedView(panel);
    view->setGeometry(20, 20, 60, 30);
    const QColor plainHost = host.grab().toImage().pixelColor(150, 80);
    scrim->setAnimationOverride(true);
    show();
    QVariantAnimation* fade = holdFade(scrim, 60);
    ASSERT_NE(fade, nullptr);
    const double alpha = scrim->alpha();
    ASSERT_GT(alpha, 0.0);
    ASSERT_LT(alpha, 1.0);
    const QColor scrimColour = Theme::overlayScrim().current();
    const QColor dimmed = over(plainHost, scrimColour, scrimColour.alphaF() * alpha);
    // The first fade makes the picture's memory on a worker.
    ASSERT_EVENTUALLY(
        isNear(host.grab().toImage().pixelColor(150, 120), over(dimmed, Theme::overlaySurface().current(), alpha)));

    // The picture is made once; later frames draw it again.
    view->paints = 0;
    scrim->repaint();
    const QImage fading = host.grab().toImage();
    EXPECT_EQ(view->paints, 0);
    EXPECT_EQ(panel->graphicsEffect(), nullptr);
    expectNear(fading.pixelColor(150, 120), over(dimmed, Theme::overlaySurface().current(), alpha), "the surface");
    expectNear(fading.pixelColor(140, 75), over(dimmed, Qt::red, alpha), "the view inside");

    fade->resume();
    ASSERT_EVENTUALLY(scrim->alpha() == 1.0);
    ASSERT_EVENTUALLY(view->paints > 0);
    const QImage shown = host.grab().toImage();
    expectNear(shown.pixelColor(150, 120), Theme::overlaySurface().current(), "the surface once shown");
    expectNear(shown.pixelColor(140, 75), Qt::red, "the view once shown");
}

// A fade-out shows the panel as it was when the fade began.
TEST_F(Scrim, aFadeOutShowsThePanelAsItWas)
{
    auto* view = new RedView(panel);
    view->setGeometry(20, 20, 60, 30);
    scrim->setAnimationOverride(true);
    show();
    ASSERT_EVENTUALLY(scrim->alpha() == 1.0);
    bool removed = false;
    scrim->fadeOutAndRemove([&] { removed = true; });
    QVariantAnimation* fade = holdFade(scrim, 10);
    ASSERT_NE(fade, nullptr);
    const double alpha = scrim->alpha();
    ASSERT_LT(alpha, 1.0);
    ASSERT_GT(alpha, 0.0);
    ASSERT_EVENTUALLY(isNear(host.grab().toImage().pixelColor(140, 75), Qt::red));
    const QColor before = host.grab().toImage().pixelColor(140, 75);
    view->paints = 0;
    view->hide();
    EXPECT_EQ(host.grab().toImage().pixelColor(140, 75), before);
    EXPECT_EQ(view->paints, 0);

    fade->resume();
    ASSERT_EVENTUALLY(removed);
    view->show();
    scrim->setAnimationOverride(false);
    show();
    view->paints = 0;
    scrim->repaint();
    EXPECT_GT(view->paints, 0);
}

// Sums the areas of the paint events a view receives.
class PaintedArea : public QObject {
public:
    qint64 pixels = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            for (const QRect& part : region)
                pixels += qint64(part.width()) * part.height();
            painted += region;
        }
        return false;
    }
};

qint64 areaOf(const QRegion& region)
{
    qint64 pixels = 0;
    for (const QRect& part : region)
        pixels += qint64(part.width()) * part.height();
    return pixels;
}

// Views beneath the scrim while it fades, with the scrim in the window
// itself or in a host inside it (under a view that reaches over the host,
// as a splitter's handle does): a frame repaints the scrim, not the views
// beneath, and shows them dimmed as they were when the fade began; once
// the fade ends the scrim is translucent over them again.
struct Stack {
    const char* name;
    bool inHost;
    bool underAView;
};

void PrintTo(const Stack& stack, std::ostream* out)
{
    *out << stack.name;
}

class ScrimOverViews : public ::testing::TestWithParam<Stack> {
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        beneath = new RedView(&window);
        beneath->setGeometry(window.rect());
        host = &window;
        if (GetParam().inHost) {
            host = new QWidget(&window);
            host->setGeometry(window.rect());
        }
        if (GetParam().underAView) {
            auto* above = new RedView(&window);
            above->setGeometry(590, 0, 20, 400);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        scrim = new QuickOpenScrimView;
        scrim->setAnimationOverride(true);
        auto* panel = new QuickOpenPanelView(scrim);
        panel->setGeometry(100, 42, 200, 100);
        scrim->setParent(host);
        scrim->setGeometry(host->rect());
    }
    void TearDown() override { delete scrim.data(); }

    // A point clear of the panel and its shadow.
    QColor onScreen() const
    {
        return window.screen()->grabWindow(window.winId()).toImage().pixelColor(20, 300);
    }
    static QColor dimmed(const QColor& beneath, double alpha)
    {
        const QColor scrimColour = Theme::overlayScrim().current();
        return over(beneath, scrimColour, scrimColour.alphaF() * alpha);
    }
    // Holds `fade` at `milliseconds` or the one after, changing between
    // them at each call: a frame each time, as a running fade makes them.
    static void nextFrame(QVariantAnimation* fade, int milliseconds)
    {
        fade->setCurrentTime(fade->currentTime() == milliseconds ? milliseconds + 1 : milliseconds);
    }
    // Whether another frame repaints the scrim and leaves the views beneath
    // alone (the first fade makes the picture's memory on a worker).
    bool aFrameRepaintsTheScrimAlone(QVariantAnimation* fade, int milliseconds)
    {
        PaintedArea onScrim;
        scrim->installEventFilter(&onScrim);
        beneath->paints = 0;
        nextFrame(fade, milliseconds);
        const bool painted = QTest::qWaitFor([&] { return onScrim.pixels > 0; }, 10000);
        scrim->removeEventFilter(&onScrim);
        return painted && beneath->paints == 0;
    }

    QWidget window;
    RedView* beneath = nullptr;
    QWidget* host = nullptr;
    QPointer<QuickOpenScrimView> scrim;
};

TEST_P(ScrimOverViews, aFadeInsFramesLeaveTheViewsBeneath)
{
    scrim->fadeIn();
    QVariantAnimation* fade = holdFade(scrim, 60);
    ASSERT_NE(fade, nullptr);
    ASSERT_EVENTUALLY(aFrameRepaintsTheScrimAlone(fade, 60));
    ASSERT_GT(scrim->alpha(), 0.0);
    ASSERT_LT(scrim->alpha(), 1.0);
    beneath->colour = Qt::blue;
    beneath->update();
    scrim->update();
    ASSERT_EVENTUALLY(isNear(onScreen(), dimmed(Qt::red, scrim->alpha())));
    EXPECT_EQ(beneath->paints, 0);

    fade->resume();
    ASSERT_EVENTUALLY(scrim->alpha() == 1.0);
    EXPECT_EVENTUALLY(isNear(onScreen(), dimmed(Qt::blue, 1.0)));
    beneath->colour = Qt::green;
    beneath->update();
    EXPECT_EVENTUALLY(isNear(onScreen(), dimmed(Qt::green, 1.0)));
}

// What opens beneath as the overlay closes shows through the fade-out.
TEST_P(ScrimOverViews, aFadeOutShowsTheViewsBeneathAsItsFirstFrameFindsThem)
{
    scrim->fadeIn();
    ASSERT_EVENTUALLY(scrim->alpha() == 1.0);
    bool removed = false;
    scrim->fadeOutAndRemove([&] { removed = true; });
    beneath->colour = Qt::blue;
    beneath->update();
    QVariantAnimation* fade = holdFade(scrim, 10);
    ASSERT_NE(fade, nullptr);
    ASSERT_EVENTUALLY(aFrameRepaintsTheScrimAlone(fade, 10));
    ASSERT_LT(scrim->alpha(), 1.0);
    scrim->update();
    EXPECT_EVENTUALLY(isNear(onScreen(), dimmed(Qt::blue, scrim->alpha())));

    fade->resume();
    ASSERT_EVENTUALLY(removed);
    EXPECT_EQ(scrim->parentWidget(), nullptr);
    beneath->colour = Qt::green;
    beneath->update();
    EXPECT_EVENTUALLY(isNear(onScreen(), Qt::green));
}

// A scrim that goes away in the middle of a fade leaves its host as it was.
TEST_P(ScrimOverViews, goneDuringAFadeItLeavesTheViewsBeneathShowing)
{
    scrim->fadeIn();
    QVariantAnimation* fade = holdFade(scrim, 60);
    ASSERT_NE(fade, nullptr);
    ASSERT_EVENTUALLY(aFrameRepaintsTheScrimAlone(fade, 60));
    delete scrim.data();
    beneath->colour = Qt::green;
    beneath->update();
    EXPECT_EVENTUALLY(isNear(onScreen(), Qt::green));
}

INSTANTIATE_TEST_SUITE_P(Stacks, ScrimOverViews,
                         ::testing::Values(Stack{"inTheWindow", false, false}, Stack{"inAHost", true, false},
                                           Stack{"inAHostUnderAView", true, true}),
                         [](const ::testing::TestParamInfo<Stack>& info) { return std::string(info.param.name); });

// A list in the panel gaining or losing rows, as the overlay's list does
// while files arrive: the panel's height follows the list's. The scrim
// repaints the list and the shadow's pixels, nothing under the rest of the
// panel, and what is on the screen is what a whole repaint draws.
struct ListChange {
    int rowsBefore;
    int rowsAfter;
};

class ScrimListChange : public Scrim, public ::testing::WithParamInterface<ListChange> {};

TEST_P(ScrimListChange, repaintsTheListAndTheShadowOnly)
{
    constexpr int rowHeight = 30;
    constexpr int fieldHeight = 54;
    auto* field = new RedView(panel);
    field->setGeometry(0, 0, 440, 48);
    auto* list = new RedView(panel);
    list->setAttribute(Qt::WA_OpaquePaintEvent);
    const auto layOut = [&](int rows) {
        panel->setGeometry(80, 42, 440, fieldHeight + rows * rowHeight + 8);
        list->setGeometry(1, fieldHeight, 438, rows * rowHeight);
    };
    layOut(GetParam().rowsBefore);
    show();
    QWidget* window = host.window();
    ASSERT_EVENTUALLY(field->paints > 0);
    morwick::test::runQueuedEvents(3);
    PaintedArea onScrim;
    scrim->installEventFilter(&onScrim);

    layOut(GetParam().rowsAfter);
    list->update();
    ASSERT_EVENTUALLY(onScrim.pixels > 0);
    morwick::test::runQueuedEvents(3);
    scrim->removeEventFilter(&onScrim);

    // The field's box inside the border and below the top corners.
    const QRect underField = QRect(field->mapTo(scrim, QPoint()), field->size()).adjusted(1, 13, -1, 0);
    EXPECT_TRUE((onScrim.painted & underField).isEmpty())
        << areaOf(onScrim.painted & underField) << " pixels painted under the field";
    // Where the shadow changed, less the inside of the panel that stayed;
    // the panel's bottom edge before and after; the list before and after.
    const QRect listBefore(panel->pos() + QPoint(1, fieldHeight), QSize(438, GetParam().rowsBefore * rowHeight));
    const QRect panelBefore(panel->pos(), QSize(440, fieldHeight + GetParam().rowsBefore * rowHeight + 8));
    const QRect panelAfter = panel->geometry();
    const QRect stayed = panelBefore & panelAfter;
    const int bottom = std::min(panelBefore.bottom(), panelAfter.bottom()) - 13;
    const QRegion allowed = PanelShadow::changedArea(panelBefore, panelAfter, QuickOpenPanelView::cornerRadius())
                                - stayed.adjusted(13, 13, -13, -13)
                            + QRect(QPoint(panelAfter.left(), bottom),
                                    QPoint(panelAfter.right(), std::max(panelBefore.bottom(), panelAfter.bottom())))
                            + listBefore + QRect(list->mapTo(scrim, QPoint()), list->size());
    EXPECT_TRUE((onScrim.painted - allowed).isEmpty()) << areaOf(onScrim.painted - allowed) << " pixels too many";
    EXPECT_LE(onScrim.pixels, areaOf(allowed));

    const QImage onScreen = window->screen()->grabWindow(window->winId()).toImage();
    const QImage whole = window->grab().toImage();
    ASSERT_EQ(onScreen.size(), whole.size());
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32), whole.convertToFormat(QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrimListChange,
                         ::testing::Values(ListChange{3, 4}, ListChange{4, 9}, ListChange{9, 2}, ListChange{1, 0},
                                           ListChange{0, 1}));

} // namespace
