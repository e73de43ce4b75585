#include "window/PageSetup.h"

#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>

namespace morwick {

namespace {

// Qt's page setup dialog writes its choice into the printer only when it
// ends through exec(), so it runs modally here.
void presentDialog(QWidget* window, QPrinter& printer, const PageSetup::Done& done)
{
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, window);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The window (and with it the dialog) may have gone meanwhile.
    delete dialog.data();
    done(accepted ? std::optional<QPageLayout>(printer.pageLayout()) : std::nullopt);
}

} // namespace

QPrinter& PageSetup::printer()
{
    static QPrinter* shared = new QPrinter(QPrinter::HighResolution);
    return *shared;
}

void PageSetup::run(QWidget* window, const Presenter& presenter)
{
    const Done apply = [](const std::optional<QPageLayout>& layout) {
        if (layout)
            printer().setPageLayout(*layout);
    };
    if (presenter)
        presenter(window, printer(), apply);
    else
        presentDialog(window, printer(), apply);
}

} // namespace morwick
