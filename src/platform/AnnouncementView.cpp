/*
 * Keeps at most one announcer per window, found or made by of(). say() shows it under the new text
 * and starts the timer, whose timeout withdraws it.
 */
#include "platform/AnnouncementView.h"

#include "platform/QtOneShotTimer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace morwick {

namespace {

QAccessibleInterface* announcementFactory(const QString& className, QObject* object)
{
    // The string must match the class name with its namespace, as Qt passes it; otherwise the
    // element loses its Notification role. Null leaves other classes to other factories.
    if (className == QLatin1String("morwick::AnnouncementView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

AnnouncementView* AnnouncementView::of(QWidget* widget, Make make)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window)
        return nullptr;
    // Direct children only, because a dialog parented to this window may have an announcer of its
    // own deeper in the tree.
    if (auto* existing = window->findChild<AnnouncementView*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return make == Make::ifMissing ? new AnnouncementView(window) : nullptr;
}

AnnouncementView::AnnouncementView(QWidget* window) : QWidget(window)
{
    // A static local installs the factory once per process, however many announcers are made.
    static const bool installed = [] {
        QAccessible::installFactory(announcementFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("morwickAnnouncement"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
    useTimers(QtOneShotTimer::make);
}

void AnnouncementView::useTimers(const OneShotTimers& timers)
{
    // Replacing the timer drops a pending hide, so a message still showing gets the full time
    // again on the new one.
    const bool wasWaiting = m_hide && m_hide->isActive();
    m_hide = timers();
    m_hide->onTimeout = [this] { withdraw(); };
    if (wasWaiting)
        m_hide->start(shownMilliseconds);
}

void AnnouncementView::say(const QString& text)
{
    // Hidden first, so that it becomes showing again whatever it said.
    hide();
    setAccessibleName(text);
    raise();
    show();
    m_hide->start(shownMilliseconds);
}

void AnnouncementView::withdraw()
{
    hide();
    setAccessibleName(QString());
}

} // namespace morwick
