#include "window/PageSetup.h"

#include "platform/PrintingModule.h"

#include <QPagedPaintDevice>

#include <memory>

namespace morwick {

namespace {

void presentDialog(QWidget* window, QPagedPaintDevice& printer, const PageSetup::Done& done)
{
    const bool accepted = PrintingModule::shared().runPageSetup(window, printer);
    done(accepted ? std::optional<QPageLayout>(printer.pageLayout()) : std::nullopt);
}

} // namespace

QPagedPaintDevice* PageSetup::printer()
{
    // Never destroyed: the application object that printing needs is gone
    // by the time statics are.
    static QPagedPaintDevice* const shared = PrintingModule::shared().makePrinter().release();
    return shared;
}

void PageSetup::run(QWidget* window, const Presenter& presenter)
{
    QPagedPaintDevice* const shared = printer();
    if (!shared)
        return;
    const Done apply = [](const std::optional<QPageLayout>& layout) {
        if (layout)
            printer()->setPageLayout(*layout);
    };
    if (presenter)
        presenter(window, *shared, apply);
    else
        presentDialog(window, *shared, apply);
}

} // namespace morwick
