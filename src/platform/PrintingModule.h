#pragma once

#include "platform/SideModule.h"

#include <QString>

#include <memory>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace morwick {

// Qt's printer and its dialogs live in a module of our own beside the
// application binary, opened the first time the user prints or sets up
// pages: linked, the print support library would be loaded and bound before
// every launch, which prints nothing. A printer the module makes is a paged
// paint device to the rest of the editor. Main thread only; the module stays
// open for the life of the process.
class PrintingModule final {
public:
    // The module in the application binary's folder.
    static PrintingModule& shared();
    // The module in `folder`.
    explicit PrintingModule(QString folder);
    PrintingModule(const PrintingModule&) = delete;
    PrintingModule& operator=(const PrintingModule&) = delete;

    // A printer on the platform's default printer and paper, at the
    // printer's resolution; null when the module cannot be opened
    // (errorString() then says why).
    std::unique_ptr<QPagedPaintDevice> makePrinter();
    // The page setup dialog for `printer` over `window` (null: the
    // application), modal; whether a layout was chosen (it is then the
    // printer's).
    bool runPageSetup(QWidget* window, QPagedPaintDevice& printer);
    // The print dialog for `printer` over `window`, not yet shown (printing
    // to a file offered); null without the module or for another device.
    QDialog* makePrintDialog(QPagedPaintDevice& printer, QWidget* window);

    // The pages of a print job, 1-based; none: every page.
    struct PageRange {
        int from = 0;
        int to = 0;
        bool isEmpty() const { return from <= 0; }
    };
    // Readies a printer the module made for a job titled `title` that draws
    // on the whole sheet, and gives the pages the user chose in the print
    // dialog. Another paged device is left as it is, with every page.
    PageRange beginJob(QPagedPaintDevice& printer, const QString& title);

    // Why the module could not be opened; empty while it was not tried or opened.
    QString errorString() const { return m_module.errorString(); }
    // The module's file name and its full path.
    static QString fileName();
    QString filePath() const { return m_module.filePath(); }

    using PrinterFactory = QPagedPaintDevice* (*)();
    using PageSetupRunner = bool (*)(QWidget* window, QPagedPaintDevice* printer);
    using PrintDialogFactory = QDialog* (*)(QPagedPaintDevice* printer, QWidget* window);
    using JobStarter = void (*)(QPagedPaintDevice* printer, const QString& title, int* from, int* to);

private:
    SideModule m_module;
};

} // namespace morwick
