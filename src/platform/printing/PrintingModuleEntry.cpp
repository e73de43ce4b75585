// Qt's printer and its dialogs, built as a module that the application opens
// the first time it prints or sets up pages (see platform/PrintingModule.h).
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

extern "C" {

__attribute__((visibility("default"))) QPagedPaintDevice* morwick_make_printer()
{
    return new QPrinter(QPrinter::HighResolution);
}

// Qt's page setup dialog writes its choice into the printer only when it
// ends through exec(), so it runs modally here.
__attribute__((visibility("default"))) bool morwick_run_page_setup(QWidget* window, QPagedPaintDevice* device)
{
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (!printer)
        return false;
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(printer, window);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The window (and with it the dialog) may have gone meanwhile.
    delete dialog.data();
    return accepted;
}

__attribute__((visibility("default"))) QDialog* morwick_make_print_dialog(QPagedPaintDevice* device, QWidget* window)
{
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (!printer)
        return nullptr;
    auto* dialog = new QPrintDialog(printer, window);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog;
}

// Readies a printer for a job titled `title` that draws on the whole sheet,
// and gives the pages the user chose (both 0: all of them).
__attribute__((visibility("default"))) void morwick_begin_print_job(QPagedPaintDevice* device, const QString& title,
                                                                    int* from, int* to)
{
    *from = 0;
    *to = 0;
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (!printer)
        return;
    printer->setFullPage(true);
    printer->setDocName(title);
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        *from = printer->fromPage();
        *to = printer->toPage();
    }
}
}
