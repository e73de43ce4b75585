/*
 * Forwards each printing request to a function looked up by name in a separately opened module.
 * Every request opens the module first and falls back to null, false or an empty page range if
 * that fails.
 */
#include "platform/PrintingModule.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>

namespace morwick {

PrintingModule& PrintingModule::shared()
{
    // Built at the first call, which has to come after the application object exists, since
    // applicationDirPath needs it.
    static PrintingModule module(QCoreApplication::applicationDirPath());
    return module;
}

PrintingModule::PrintingModule(QString folder)
    : m_module(std::move(folder), fileName(), QStringLiteral("the printer"),
               {"morwick_make_printer", "morwick_run_page_setup", "morwick_make_print_dialog", "morwick_begin_print_job"})
{
}

QString PrintingModule::fileName()
{
    return QStringLiteral(MORWICK_PRINTING_MODULE);
}

std::unique_ptr<QPagedPaintDevice> PrintingModule::makePrinter()
{
    if (!m_module.open())
        return nullptr;
    return std::unique_ptr<QPagedPaintDevice>(m_module.function<PrinterFactory>("morwick_make_printer")());
}

bool PrintingModule::runPageSetup(QWidget* window, QPagedPaintDevice& printer)
{
    return m_module.open() && m_module.function<PageSetupRunner>("morwick_run_page_setup")(window, &printer);
}

QDialog* PrintingModule::makePrintDialog(QPagedPaintDevice& printer, QWidget* window)
{
    return m_module.open() ? m_module.function<PrintDialogFactory>("morwick_make_print_dialog")(&printer, window) : nullptr;
}

PrintingModule::PageRange PrintingModule::beginJob(QPagedPaintDevice& printer, const QString& title)
{
    PageRange range;
    if (m_module.open())
        m_module.function<JobStarter>("morwick_begin_print_job")(&printer, title, &range.from, &range.to);
    // Without the module both ends stay 0, which isEmpty reports as no range, so every page is
    // printed.
    return range;
}

} // namespace morwick
