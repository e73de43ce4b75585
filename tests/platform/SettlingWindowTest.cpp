#include "platform/SettlingWindow.h"
#include "support/AccessibleEventRecorder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <vector>

using namespace morwick;

namespace {

// What happened, in order: "paint" for a view's paint, "settle x,y" for a
// settled frame.
using SettleLog = std::vector<QString>;

// A view that says what it paints, as the editor's views do.
class NotingView : public QWidget {
public:
    NotingView(QWidget* parent, SettleLog& log)
        : QWidget(parent)
        , m_log(log)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        m_log.push_back(QStringLiteral("paint"));
        SettlingWindow::notePainted(*this, painter, event->region());
    }

private:
    SettleLog& m_log;
};

// A widget that paints a picture of another view as part of its own paint.
class PictureOfView : public QWidget {
public:
    PictureOfView(QWidget* parent, QWidget& view)
        : QWidget(parent)
        , m_view(view)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), m_view.grab());
    }

private:
    QWidget& m_view;
};

struct SettlingWindowFixture : ::testing::Test {
    SettlingWindowFixture()
        : window([this](QBackingStore&, const QRect& pixel) {
            log.push_back(QStringLiteral("settle %1,%2").arg(pixel.x()).arg(pixel.y()));
            EXPECT_EQ(pixel.size(), QSize(1, 1));
        })
    {
        window.resize(300, 200);
        view = new NotingView(&window, log);
        view->setGeometry(40, 30, 200, 100);
        other = new QWidget(&window);
        other->setGeometry(250, 150, 40, 40);
        other->setAutoFillBackground(true);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The first frames are behind us.
        QCoreApplication::processEvents();
        log.clear();
    }

    SettleLog log;
    SettlingWindow window;
    NotingView* view = nullptr;
    QWidget* other = nullptr;
};

} // namespace

TEST_F(SettlingWindowFixture, AFrameAViewPaintedIsSettledOnceAfterItIsSentAtAPixelItPainted)
{
    view->update(QRect(10, 20, 5, 5));
    ASSERT_EVENTUALLY(log.size() == 2);
    // The view's (10, 20) is the window's (50, 50).
    EXPECT_EQ(log, SettleLog({"paint", "settle 50,50"}));

    // A repaint right away is a frame of its own, settled again.
    view->repaint(QRect(0, 0, 3, 3));
    EXPECT_EQ(log, SettleLog({"paint", "settle 50,50", "paint", "settle 40,30"}));
}

TEST_F(SettlingWindowFixture, FramesNoViewPaintedAreLeftAsTheyAre)
{
    other->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());

    // A grab paints the view into an image, not into the window's frame: the
    // next frame, which the view has no part in, is still not settled.
    const QPixmap grabbed = view->grab();
    EXPECT_EQ(log, SettleLog({"paint"}));
    other->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(log, SettleLog({"paint"}));

    // Nor is a frame in which another widget paints a grab of the view.
    auto* picture = new PictureOfView(&window, *view);
    picture->setGeometry(0, 150, 40, 40);
    picture->show();
    log.clear();
    picture->repaint();
    EXPECT_EQ(log, SettleLog({"paint"}));
}

// Screen readers announce a window by its role and its title.
TEST_F(SettlingWindowFixture, IsAWindowToScreenReadersNamedByItsTitle)
{
    window.setWindowTitle(QStringLiteral("notes.md[*] — Projects"));
    window.setWindowModified(true);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("notes.md* — Projects"));

    // The name is told once the turn's changes are made.
    test::AccessibleEventRecorder recorder;
    window.setWindowTitle(QStringLiteral("todo.txt[*] — Projects"));
    test::runQueuedEvents();
    std::vector<const QObject*> renamed;
    for (const test::AccessibleEventRecorder::Event& event : recorder.of(QAccessible::NameChanged))
        renamed.push_back(event.object);
    EXPECT_EQ(renamed, std::vector<const QObject*>{&window});
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("todo.txt* — Projects"));

    // Saving takes the edited mark off the title, and so off the name.
    recorder.clear();
    window.setWindowModified(false);
    test::runQueuedEvents();
    EXPECT_EQ(recorder.of(QAccessible::NameChanged).size(), 1u);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("todo.txt — Projects"));

    // A new title and a new mark together (a tab with unsaved changes
    // after one without): one name, never the one between them.
    recorder.clear();
    window.setWindowTitle(QStringLiteral("notes.md[*] — Projects"));
    window.setWindowModified(true);
    test::runQueuedEvents();
    ASSERT_EQ(recorder.of(QAccessible::NameChanged).size(), 1u);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("notes.md* — Projects"));

    // A title without the mark's place reads the same edited or not.
    window.setWindowTitle(QStringLiteral("Morwick"));
    test::runQueuedEvents();
    recorder.clear();
    window.setWindowModified(false);
    test::runQueuedEvents();
    EXPECT_TRUE(recorder.of(QAccessible::NameChanged).empty());
}
