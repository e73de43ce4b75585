// Printing the active document: the print dialog on the window, then the
// document laid out for the printer it chose, on the paper Page Setup chose.

#include "window/MorwickWindowController.h"

#include "core/Document.h"
#include "syntax/DocumentPrintView.h"
#include "window/PageSetup.h"
#include "window/PaneViewController.h"

#include <QDateTime>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace morwick {

void MorwickWindowController::addPrintingCommands(CommandTable& table)
{
    table.insert(QStringLiteral("printDocument:"), [](MorwickWindowController& c, QObject*) { c.printDocument(); });
}

void MorwickWindowController::printDocument()
{
    const std::shared_ptr<Document> document = m_focusedPane && m_focusedPane->activeTab()
        ? m_focusedPane->activeTab()->document
        : nullptr;
    if (!m_window || !document || document->assetKind())
        return;
    auto* dialog = new QPrintDialog(&PageSetup::printer(), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    const QDateTime date = QDateTime::currentDateTime();
    QObject::connect(dialog, &QDialog::accepted, m_window, [document, date] {
        QPrinter& printer = PageSetup::printer();
        if (const std::unique_ptr<DocumentPrintView> view = DocumentPrintView::printOperation(*document, printer, date))
            view->print(printer);
    });
    dialog->open();
}

} // namespace morwick
