#include "platform/LaunchWarmUp.h"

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

void LaunchWarmUp::finish()
{
    if (pending()) {
        pending()->wait();
        pending().reset();
    }
}

} // namespace morwick
