#pragma once

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace morwick {

class Document;

// The rules of a printed page: its margins, the text that goes on paper in
// which font, how many pages a height of text takes, and the header and
// footer lines. Lengths are in points; rectangles have y growing downward
// from the sheet's top edge. Stateless.
namespace PrintLayout {

struct Margins {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const Margins&) const = default;
};

// The margins for a sheet, from the printer's own insets (the paper outside
// the imageable area) and the wanted margin: top and bottom keep 20 points
// more than the printer's insets, no margin exceeds a third of the paper
// unless the printer's inset does, none is smaller than the inset.
Margins margins(const QSizeF& paperSize, const QRectF& imageableBounds, double desired);

// The whole text of a document in its editor font, black, with the tab
// width of its indentation; no colouring, no folds.
struct PrintableText {
    QString text;
    QFont font;
    int tabWidth = 4;
    double lineSpacing = 0;
};
PrintableText printableText(const Document& document);

// Pages a text of this height takes with this much text per page; at least 1.
int pageCount(double textHeight, double contentHeight);

// The height of text one page holds: a whole number of first-line heights,
// or the whole available height when there is no line to measure.
double contentHeight(double available, std::optional<double> firstLineHeight);

// "notes.txt<TAB>Dec 14, 2026, 9:41 PM": the name, a tab, the print date.
QString header(const QString& name, const QDateTime& date);
// "Page 2 of 5".
QString footer(int page, int total);
// The print date in the user's locale: medium date, short time.
QString dateText(const QDateTime& date);
// The font of the header and footer: the system font at 9 points.
QFont adornmentFont();

} // namespace PrintLayout

} // namespace morwick
