#include "platform/LaunchWarmUp.h"

#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

#include <future>
#include <memory>
#include <optional>
#include <thread>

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

// Joined on every way out, even by a process that ends before the warm-up.
struct ConfigurationReader {
    std::thread thread;
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
    ~ConfigurationReader() { join(); }
};

ConfigurationReader& configurationReader()
{
    static ConfigurationReader reader;
    return reader;
}

} // namespace

void LaunchWarmUp::readFontConfiguration()
{
    // The font database is first filled on the warm-up worker, which waits
    // for this thread: it then finds the configuration read.
    configurationReader().thread = std::thread([] { FcInit(); });
}

void LaunchWarmUp::start()
{
    auto done = std::make_shared<std::promise<void>>();
    pending() = done->get_future();
    // The global pool's threads are joined when the application ends.
    QThreadPool::globalInstance()->start([done] {
        configurationReader().join();
        for (const QFont& font : {QGuiApplication::font(), QFontDatabase::systemFont(QFontDatabase::FixedFont)})
            QFontMetrics(font).height();
        done->set_value();
    });
}

void LaunchWarmUp::connectBus()
{
    if constexpr (connectsBusEarly())
        QDBusConnection::sessionBus();
}

void LaunchWarmUp::finish()
{
    if (pending()) {
        pending()->wait();
        pending().reset();
    }
    configurationReader().join();
}

} // namespace morwick
