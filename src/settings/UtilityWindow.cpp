/*
 * A top-level window that acts as its own command responder, closing itself on the close-tab
 * action, and paints its background from the theme. The constructor sets up the responder and,
 * once per process, the accessibility factory.
 */
#include "settings/UtilityWindow.h"

#include "core/Theme.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace morwick {

namespace {

// A window to a screen reader (a frame), named by its title, not a filler.
QAccessibleInterface* utilityWindowFactory(const QString& className, QObject* object)
{
    // The name must match the meta-object's, namespace included. Returning null leaves other
    // objects to other factories.
    if (className == QLatin1String("morwick::UtilityWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

UtilityWindow::UtilityWindow(const QString& title)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // A static initialiser runs once, so further windows do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(utilityWindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setWindowTitle(title);
    CommandRouter::setWindowResponder(this, this);
}

bool UtilityWindow::respondsTo(const QString& action) const
{
    return action == ActionName::closeTab;
}

void UtilityWindow::perform(const QString& action, QObject*)
{
    if (action == ActionName::closeTab)
        close();
}

void UtilityWindow::centre()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Takes the larger of frame and content in each direction.
    const QSize size = frameGeometry().size().expandedTo(this->size());
    // In an available area of 1920 by 1040 at the origin, a 400 by 300 window goes to (759, 369).
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void UtilityWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::utilitySurface().current());
}

void UtilityWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colour is read only while painting, so a theme change needs a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
