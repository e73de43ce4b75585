#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>

class QTextCursor;

namespace morwick {

// A piece of rendered inline text with its character format: the renderer
// builds a block's text as runs, restyles them as the block asks (heading
// fonts, dimmed tasks, bold header cells) and inserts them at a cursor.
struct MarkdownRun {
    QString text;
    QTextCharFormat format;

    static qsizetype length(const QList<MarkdownRun>& runs);
    // Inserts the runs at the cursor, in order.
    static void insert(QTextCursor& cursor, const QList<MarkdownRun>& runs);
    // Every run's font made bold.
    static void embolden(QList<MarkdownRun>& runs);
};

} // namespace morwick
