#include "window/PageSetup.h"

#include "platform/PrintingModule.h"
#include "platform/Prompter.h"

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

namespace {

// The printer a test gave in place of the module's.
std::optional<QPagedPaintDevice*>& givenPrinter()
{
    static std::optional<QPagedPaintDevice*> printer;
    return printer;
}

} // namespace

QPagedPaintDevice* PageSetup::printer()
{
    if (givenPrinter())
        return *givenPrinter();
    // Never destroyed: the application object that printing needs is gone
    // by the time statics are.
    static QPagedPaintDevice* const shared = PrintingModule::shared().makePrinter().release();
    return shared;
}

void PageSetup::usePrinter(std::optional<QPagedPaintDevice*> printer)
{
    givenPrinter() = printer;
}

void PageSetup::tellUnavailable(QWidget* window)
{
    // As a preview that cannot be shown says so: the command is there, and
    // says why it does nothing.
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.messageText = QStringLiteral("Printing isn\u2019t available.");
    alert.informativeText = QStringLiteral("Morwick\u2019s printing module is missing or can\u2019t be opened.");
    Prompter::showAlert(window, alert, [](const AlertAnswer&) {});
}

void PageSetup::run(QWidget* window, const Presenter& presenter)
{
    QPagedPaintDevice* const shared = printer();
    if (!shared) {
        tellUnavailable(window);
        return;
    }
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
