#include "core/DocumentChanges.h"

#include <QCoreApplication>

namespace morwick {

DocumentChanges& DocumentChanges::shared()
{
    // Never destroyed: connections may outlive the application object.
    static DocumentChanges* changes = [] {
        auto* c = new DocumentChanges;
        if (QCoreApplication::instance())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return *changes;
}

} // namespace morwick
