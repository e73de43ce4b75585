#include "platform/LaunchWarmUp.h"

#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QThreadPool>

namespace morwick {

void LaunchWarmUp::start()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->start([] { QDBusConnection::sessionBus(); });
    pool->start([] {
        for (const QFont& font : {QGuiApplication::font(), QFontDatabase::systemFont(QFontDatabase::FixedFont)})
            QFontMetrics(font).height();
    });
}

} // namespace morwick
