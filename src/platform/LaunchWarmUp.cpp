#include "platform/LaunchWarmUp.h"

#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QThreadPool>

#include <future>
#include <memory>
#include <optional>

namespace morwick {

namespace {

std::optional<std::future<void>>& pending()
{
    static std::optional<std::future<void>> future;
    return future;
}

// Whether a process may be started while other threads run (see
// connectBus()).
constexpr bool connectsBusEarly()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

} // namespace

void LaunchWarmUp::start()
{
    auto done = std::make_shared<std::promise<void>>();
    pending() = done->get_future();
    // The global pool's threads are joined when the application ends.
    QThreadPool::globalInstance()->start([done] {
        for (const QFont& font : {QGuiApplication::font(), QFontDatabase::systemFont(QFontDatabase::FixedFont)})
            QFontMetrics(font).height();
        done->set_value();
    });
}

void LaunchWarmUp::connectBus()
{
    if constexpr (connectsBusEarly())
        QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

void LaunchWarmUp::finish()
{
    if (pending()) {
        pending()->wait();
        pending().reset();
    }
}

} // namespace morwick
