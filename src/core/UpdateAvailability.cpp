#include "core/UpdateAvailability.h"

#include <QCoreApplication>

namespace morwick {

UpdateAvailability& UpdateAvailability::shared()
{
    // Never destroyed: connections may outlive the application object.
    static UpdateAvailability* availability = [] {
        auto* a = new UpdateAvailability;
        if (QCoreApplication::instance())
            a->moveToThread(QCoreApplication::instance()->thread());
        return a;
    }();
    return *availability;
}

} // namespace morwick
