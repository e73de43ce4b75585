/*
 * Computes what a printed text needs around its layout: margins, page count, usable height, and
 * the header and footer strings. The functions keep no state; printableText() gathers a document's
 * text and settings, and the others work from the values passed in.
 */
#include "syntax/PrintLayout.h"

#include "core/AppSettings.h"
#include "core/Document.h"
#include "textmodel/TextStorage.h"

#include <QFontDatabase>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace morwick::PrintLayout {

Margins margins(const QSizeF& paperSize, const QRectF& imageableBounds, double desired)
{
    const double w = paperSize.width();
    const double h = paperSize.height();
    const double topInset = imageableBounds.top();
    const double leftInset = imageableBounds.left();
    const double bottomInset = h - imageableBounds.bottom();
    const double rightInset = w - imageableBounds.right();
    Margins m;
    // The outer maximum wins, so a margin never falls inside the printer's inset, even where a
    // third of the page is less. Height 840, inset 18: a desired 72 stays 72, 10 becomes 38 and
    // 400 becomes 280.
    m.top = std::max(topInset, std::min(h / 3, std::max(desired, topInset + 20)));
    m.bottom = std::max(bottomInset, std::min(h / 3, std::max(desired, bottomInset + 20)));
    m.left = std::max(leftInset, std::min(w / 3, std::max(desired, leftInset)));
    m.right = std::max(rightInset, std::min(w / 3, std::max(desired, rightInset)));
    return m;
}

PrintableText printableText(const Document& document)
{
    PrintableText printable;
    printable.font = AppSettings::font(AppSettings::category(document.filePath()));
    printable.tabWidth = document.indentation().width;
    printable.lineSpacing = AppSettings::lineSpacing(printable.font);
    // Without a storage the text stays empty.
    if (const TextStorage* storage = document.textStorage())
        printable.text = storage->string();
    return printable;
}

int pageCount(double textHeight, double contentHeight)
{
    // Written as negations so that a NaN also gives one page. A height of 1000 on pages of 400
    // gives 3.
    if (!(textHeight > 0) || !(contentHeight > 0))
        return 1;
    return std::max(1, int(std::ceil(textHeight / contentHeight)));
}

double contentHeight(double available, std::optional<double> firstLineHeight)
{
    if (!firstLineHeight || !(*firstLineHeight > 0))
        return std::max(1.0, available);
    const double h = *firstLineHeight;
    // Whole lines only, so that no line is cut at the page's end: 700 with lines of 16 gives 43
    // lines, 688. A page lower than one line still gets one.
    return available >= h ? h * std::floor(available / h) : h;
}

QString dateText(const QDateTime& date)
{
    const QLocale locale;
    // The medium date: the long form's month abbreviated, without the weekday.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // For example, "dddd, MMMM d, yyyy" becomes "MMM d, yyyy".
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.replace(QRegularExpression(QStringLiteral("M{4}")), QStringLiteral("MMM"));
    return locale.toString(date.date(), format.trimmed()) + QStringLiteral(", ")
        + locale.toString(date.time(), QLocale::ShortFormat);
}

QString header(const QString& name, const QDateTime& date)
{
    // The tab separates the name from the date.
    return name + QLatin1Char('\t') + dateText(date);
}

QString footer(int page, int total)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(total);
}

QFont adornmentFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(9);
    return font;
}

} // namespace morwick::PrintLayout
