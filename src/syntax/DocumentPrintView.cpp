/*
 * Lays a document out as lines measured in points, groups the lines into pages and paints them.
 * The constructor wraps each paragraph for the device and records every line's top and height;
 * printOperation then measures the sheet, sets the page height and paginates again. print starts
 * the job and calls drawPage for each page, which finds its lines through the page starts and
 * finishes with the header and footer. Text is laid out in device units while the stored geometry
 * is in points, and m_scale converts between them.
 */
#include "syntax/DocumentPrintView.h"

#include "core/Document.h"
#include "platform/PrintingModule.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace morwick {

DocumentPrintView::DocumentPrintView(double width, const PrintLayout::PrintableText& text, const QString& title,
                                     const QDateTime& date, QPaintDevice* device)
    : title(title)
    , printDate(date)
    , columnWidth(width)
{
    // A 600 dpi printer gives 600 / 72, about 8.33 units per point. Without a device, or with one
    // that reports no resolution, a unit is a point.
    m_scale = device && device->logicalDpiY() > 0 ? device->logicalDpiY() / 72.0 : 1.0;
    const double widthInDevice = width * m_scale;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The tab stop is in device units, like the line width, because the font is measured on the
    // same device.
    option.setTabStopDistance(text.tabWidth * QFontMetricsF(text.font, device).horizontalAdvance(QLatin1Char('0')));
    const double spacing = text.lineSpacing * m_scale;

    double y = 0; // device units
    const QStringList paragraphs = text.text.split(QLatin1Char('\n'));
    m_layouts.reserve(size_t(paragraphs.size()));
    for (const QString& paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, text.font, device);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(widthInDevice);
            line.setPosition(QPointF(0, 0));
            const double height = line.height() + spacing;
            // The layout is stored only after its lines are made, so the current size of m_layouts
            // is the index it will get. Tops run on through all paragraphs, as if the text were
            // one endless column.
            m_lines.push_back(Line{int(m_layouts.size()), line.lineNumber(), y / m_scale, height / m_scale});
            y += height;
        }
        layout->endLayout();
        m_layouts.push_back(std::move(layout));
    }
    // Splitting an empty text still gives one empty paragraph, whose line would count as content.
    // Clearing the lines leaves a height of 0 and a single page with just its header and footer.
    textHeight = text.text.isEmpty() ? 0 : std::ceil(y / m_scale);
    if (text.text.isEmpty())
        m_lines.clear();
    // The page height is still 0 here, so this gives one page holding everything until a height is
    // set and paginate runs again.
    paginate();
}

// Defined here because the header only forward-declares QTextLayout, and the unique_ptr members
// need the complete type to delete it.
DocumentPrintView::~DocumentPrintView() = default;

QString DocumentPrintView::titleFor(const Document& document)
{
    if (document.filePath())
        return QFileInfo(*document.filePath()).fileName();
    return document.untitledTitle().value_or(document.untitledName());
}

std::unique_ptr<DocumentPrintView> DocumentPrintView::printOperation(const Document& document,
                                                                     QPagedPaintDevice& printer,
                                                                     const QDateTime& date)
{
    const QPageLayout page = printer.pageLayout();
    const QRectF paper = page.fullRectPoints();
    // The imageable area: the sheet inside the page's margins, those chosen
    // in Page Setup, which the layout never lets below the printer's least.
    const QRectF imageable = page.paintRectPoints();
    const double w = paper.width();
    const double h = paper.height();
    const PrintLayout::Margins margins = PrintLayout::margins(paper.size(), imageable, 54);
    const double column = std::max(1.0, w - margins.left - margins.right);

    auto view = std::make_unique<DocumentPrintView>(column, PrintLayout::printableText(document), titleFor(document),
                                                    date, &printer);

    const QFontMetricsF adornment(PrintLayout::adornmentFont(), &printer);
    // The metrics come in device units for the printer; dividing by the scale brings them to
    // points before rounding up.
    const double lineHeight = std::ceil((adornment.ascent() + adornment.descent() + adornment.leading()) / view->m_scale);
    const double adornmentWidth = std::max(0.0, w - margins.left - margins.right);
    // The header sits in the band between the imageable top and the text,
    // never lower than the text; the footer in the band under the bottom
    // margin.
    const double headerBottom = margins.top - std::max(0.0, (margins.top - imageable.top() - lineHeight) / 2);
    // With a top margin of 54, an imageable top of 18 and a line of 12, the bottom is 54 - 12 =
    // 42, so the header spans 30 to 42, centred in its band.
    view->headerRect = QRectF(margins.left, headerBottom - lineHeight, adornmentWidth, lineHeight);
    const double imageableBottomInset = h - imageable.bottom();
    const double footerBottom
        = h - imageableBottomInset - std::max(0.0, (margins.bottom - imageableBottomInset - lineHeight) / 2);
    view->footerRect = QRectF(margins.left, footerBottom - lineHeight, adornmentWidth, lineHeight);

    const double available = h - margins.top - margins.bottom;
    const std::optional<double> firstLine
        = view->m_lines.empty() ? std::nullopt : std::optional<double>(view->m_lines.front().height);
    view->pageContentHeight = PrintLayout::contentHeight(available, firstLine);
    view->textTop = margins.top;
    view->textLeft = margins.left;
    // The cut made by the constructor knew no page height, so it has to be made again now that
    // there is one.
    view->paginate();
    return view;
}

// Whole lines go on a page while they fit its text height; a line taller
// than a page has a page of its own.
void DocumentPrintView::paginate()
{
    // There is always a first page, even with no lines, so pageTotal is at least 1 and back()
    // below is valid.
    m_pageStarts.assign(1, 0);
    if (!(pageContentHeight > 0))
        return;
    double pageTop = 0;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line& line = m_lines[size_t(i)];
        // The small allowance keeps rounding in the summed heights from pushing a line that fits
        // exactly onto the next page.
        const bool fits = line.top + line.height - pageTop <= pageContentHeight + 0.001;
        // A line that already starts the page stays there however tall it is. With a page height
        // of 100 and lines of 150 and 20, the first keeps page 1 and the second, ending at 170,
        // starts page 2.
        if (!fits && i != m_pageStarts.back()) {
            m_pageStarts.push_back(i);
            pageTop = line.top;
        }
    }
}

void DocumentPrintView::drawPageBorder(QPainter& painter, int page)
{
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(PrintLayout::adornmentFont());
    const auto device = [this](const QRectF& r) {
        return QRectF(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
    };
    const QRectF header = device(headerRect);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, PrintLayout::dateText(printDate));
    // The total is that of the whole document, also when only a range is printed.
    painter.drawText(device(footerRect), Qt::AlignHCenter | Qt::AlignVCenter, PrintLayout::footer(page, pageTotal()));
    painter.restore();
}

void DocumentPrintView::drawPage(QPainter& painter, int page)
{
    if (page < 1 || page > pageTotal())
        return;
    const int first = m_pageStarts[size_t(page - 1)];
    const int end = page < pageTotal() ? m_pageStarts[size_t(page)] : int(m_lines.size());
    painter.save();
    painter.setPen(Qt::black);
    if (first < end) {
        const double pageTop = m_lines[size_t(first)].top;
        for (int i = first; i < end; ++i) {
            const Line& line = m_lines[size_t(i)];
            const QTextLine textLine = m_layouts[size_t(line.layout)]->lineAt(line.line);
            // A line's draw adds its own position to the origin, so its y is taken off to leave
            // the page position alone to place it.
            const QPointF origin(textLeft * m_scale, (textTop + line.top - pageTop) * m_scale - textLine.y());
            textLine.draw(&painter, origin);
        }
    }
    painter.restore();
    drawPageBorder(painter, page);
}

bool DocumentPrintView::print(QPagedPaintDevice& printer)
{
    // The job is set up before the painter begins, since beginning starts the document on the
    // printer.
    const PrintingModule::PageRange chosen = PrintingModule::shared().beginJob(printer, printJobTitle());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    int from = 1;
    int to = pageTotal();
    if (!chosen.isEmpty()) {
        // The range is held to the pages there are: 8 to 20 of a 10-page document prints 8 to 10.
        from = std::max(1, chosen.from);
        to = std::min(to, std::max(from, chosen.to));
    }
    for (int page = from; page <= to; ++page) {
        // Beginning the painter already opened the first sheet, so a new one is asked for only
        // between pages.
        if (page != from)
            printer.newPage();
        drawPage(painter, page);
    }
    return painter.end();
}

} // namespace morwick
