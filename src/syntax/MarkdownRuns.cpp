/*
 * Measures a list of formatted text runs, writes it at a cursor or makes its fonts bold in place,
 * and keeps no state between calls.
 */
#include "syntax/MarkdownRuns.h"

#include <QTextCursor>

namespace morwick {

qsizetype MarkdownRun::length(const QList<MarkdownRun>& runs)
{
    qsizetype total = 0;
    for (const MarkdownRun& run : runs)
        total += run.text.size();
    return total;
}

void MarkdownRun::insert(QTextCursor& cursor, const QList<MarkdownRun>& runs)
{
    for (const MarkdownRun& run : runs)
        cursor.insertText(run.text, run.format);
}

void MarkdownRun::embolden(QList<MarkdownRun>& runs)
{
    for (MarkdownRun& run : runs) {
        // The format hands out a copy of its font, so the changed font has to be set back.
        QFont font = run.format.font();
        font.setBold(true);
        run.format.setFont(font, QTextCharFormat::FontPropertiesAll);
    }
}

} // namespace morwick
