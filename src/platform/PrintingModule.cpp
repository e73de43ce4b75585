#include "platform/PrintingModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPagedPaintDevice>

namespace morwick {

PrintingModule& PrintingModule::shared()
{
    static PrintingModule module(QCoreApplication::applicationDirPath());
    return module;
}

PrintingModule::PrintingModule(QString folder)
    : m_folder(std::move(folder))
{
}

QString PrintingModule::fileName()
{
    return QStringLiteral(MORWICK_PRINTING_MODULE);
}

QString PrintingModule::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

bool PrintingModule::open()
{
    if (m_tried)
        return m_makePrinter != nullptr;
    m_tried = true;
    if (!QFileInfo::exists(filePath())) {
        m_error = QStringLiteral("%1 is missing").arg(filePath());
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    // By its full path: never a module of that name found elsewhere.
    QLibrary library(filePath());
    if (!library.load()) {
        m_error = library.errorString();
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    m_makePrinter = reinterpret_cast<PrinterFactory>(library.resolve("morwick_make_printer"));
    m_runPageSetup = reinterpret_cast<PageSetupRunner>(library.resolve("morwick_run_page_setup"));
    m_makePrintDialog = reinterpret_cast<PrintDialogFactory>(library.resolve("morwick_make_print_dialog"));
    m_beginJob = reinterpret_cast<JobStarter>(library.resolve("morwick_begin_print_job"));
    if (!m_makePrinter || !m_runPageSetup || !m_makePrintDialog || !m_beginJob) {
        m_error = QStringLiteral("%1 lacks the printer").arg(filePath());
        m_makePrinter = nullptr;
        qWarning("Morwick: %s", qUtf8Printable(m_error));
        return false;
    }
    return true;
}

std::unique_ptr<QPagedPaintDevice> PrintingModule::makePrinter()
{
    if (!open())
        return nullptr;
    return std::unique_ptr<QPagedPaintDevice>(m_makePrinter());
}

bool PrintingModule::runPageSetup(QWidget* window, QPagedPaintDevice& printer)
{
    return open() && m_runPageSetup(window, &printer);
}

QDialog* PrintingModule::makePrintDialog(QPagedPaintDevice& printer, QWidget* window)
{
    return open() ? m_makePrintDialog(&printer, window) : nullptr;
}

PrintingModule::PageRange PrintingModule::beginJob(QPagedPaintDevice& printer, const QString& title)
{
    PageRange range;
    if (open())
        m_beginJob(&printer, title, &range.from, &range.to);
    return range;
}

} // namespace morwick
