#pragma once

#include "syntax/PrintLayout.h"

#include <QDateTime>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPaintDevice;
class QTextLayout;

namespace morwick {

class Document;

// A document's text laid out for paper: a column of the printable width in
// the editor font, in black, cut into pages of whole lines, each page with
// the header line (name at the left, print date at the right) and a centred
// "Page N of M" footer. The page total is the number of pages the cut gave.
// Lengths and rectangles are in points, y growing down from the sheet's top.
class DocumentPrintView {
public:
    // Lays the text out now for the device (its resolution gives the
    // glyphs their measures).
    DocumentPrintView(double width, const PrintLayout::PrintableText& text, const QString& title,
                      const QDateTime& date, QPaintDevice* device);
    ~DocumentPrintView();

    // A view of the document for the printer, with the printer's sheet
    // measured for it: the margins from its paper and imageable area, the
    // header and footer bands, and a page height of whole lines. The
    // printer's own settings are left as they are.
    static std::unique_ptr<DocumentPrintView> printOperation(const Document& document, QPagedPaintDevice& printer,
                                                            const QDateTime& date);
    // The name of a document on paper: its file name, else its untitled title.
    static QString titleFor(const Document& document);

    QString printJobTitle() const { return title; }
    // The pages, as the index of the first laid-out line of each.
    const std::vector<int>& pageStarts() const { return m_pageStarts; }
    int pageTotal() const { return int(m_pageStarts.size()); }
    // Prints every page (or the range chosen in the print dialog) on the
    // whole sheet, the job named after the title; false when the printer
    // cannot be painted on.
    bool print(QPagedPaintDevice& printer);
    // Draws page `page` (1-based) onto a painter of the layout's device.
    void drawPage(QPainter& painter, int page);
    // The header and footer of page `page`.
    void drawPageBorder(QPainter& painter, int page);

    QString title;
    QDateTime printDate;
    double pageContentHeight = 0;
    QRectF headerRect;
    QRectF footerRect;
    double textHeight = 0;
    double columnWidth = 0;
    // The top and left edges of the text area on the sheet.
    double textTop = 0;
    double textLeft = 0;

private:
    struct Line {
        int layout = 0;
        int line = 0;
        double top = 0; // points, from the top of the text
        double height = 0;
    };
    void paginate();

    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    std::vector<Line> m_lines;
    std::vector<int> m_pageStarts;
    double m_scale = 1; // device units per point
};

} // namespace morwick
