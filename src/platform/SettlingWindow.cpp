#include "platform/SettlingWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>

#include <utility>

namespace morwick {

namespace {

// Beginning and ending a paint over a pixel the frame painted makes the
// backing store wait there for the server to have read what it was sent.
// Nothing is painted, and the pixel's content is the frame's own, so the
// next flush sends the same pixel. A translucent window's backing store
// clears the pixels a paint begins over: it is left alone.
SettlingWindow::Settle defaultSettle(const QWidget& window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return [&window](QBackingStore& store, const QRect& pixel) {
        if (window.testAttribute(Qt::WA_TranslucentBackground))
            return;
        store.beginPaint(QRegion(pixel));
        store.endPaint();
    };
}

// Screen readers present a window as a frame with a name; a plain widget
// would be a filler. The name is the title, its "[*]" worked out as the
// desktop shows it.
QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("morwick::SettlingWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

SettlingWindow::SettlingWindow(Settle settle)
    : m_settle(settle ? std::move(settle) : defaultSettle(*this))
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

void SettlingWindow::notePainted(const QWidget& widget, const QPainter& painter, const QRegion& region)
{
    auto* window = dynamic_cast<SettlingWindow*>(widget.window());
    if (!window || !window->m_sendingFrame || window->m_paintedPixel || region.isEmpty())
        return;
    QBackingStore* store = window->backingStore();
    const QPaintEngine* engine = painter.paintEngine();
    if (!store || !engine || engine->paintDevice() != store->paintDevice())
        return;
    window->m_paintedPixel = QRect(widget.mapTo(window, region.begin()->topLeft()), QSize(1, 1));
}

bool SettlingWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange) {
        // The window's name follows its title as shown. A new title and a
        // new edited mark often come one after the other ("a.txt*" to
        // "b.txt" passes "b.txt*"): the name is told once the turn's
        // changes are made, and only when it changed.
        const bool handled = QWidget::event(event);
        if (QAccessible::isActive() && !m_nameCheckPending) {
            m_nameCheckPending = true;
            QMetaObject::invokeMethod(this, [this] { tellNameIfChanged(); }, Qt::QueuedConnection);
        }
        return handled;
    }
    if (event->type() != QEvent::UpdateRequest || !m_settle || m_sendingFrame)
        return QWidget::event(event);
    // The window's frame is painted and sent while it handles this event.
    m_sendingFrame = true;
    const bool handled = QWidget::event(event);
    m_sendingFrame = false;
    const std::optional<QRect> pixel = std::exchange(m_paintedPixel, std::nullopt);
    QBackingStore* store = backingStore();
    if (pixel && store)
        m_settle(*store, *pixel);
    return handled;
}

void SettlingWindow::tellNameIfChanged()
{
    m_nameCheckPending = false;
    if (!QAccessible::isActive())
        return;
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(this);
    const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
    if (name == m_announcedName)
        return;
    m_announcedName = name;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

} // namespace morwick
