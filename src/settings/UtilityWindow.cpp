#include "settings/UtilityWindow.h"

#include "core/Theme.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/CommandRouter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace morwick {

UtilityWindow::UtilityWindow(const QString& title)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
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
    const QSize size = frameGeometry().size().expandedTo(this->size());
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
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        update();
}

} // namespace morwick
