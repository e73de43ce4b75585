#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <utility>

namespace morwick {

// The two columns of the keyboard-shortcuts card, drawn as one view: each
// section a heading over its rows (the command's text, and its keys to the
// right in the secondary colour), the sections balanced into two columns.
// It takes the keyboard: the arrow keys, Home, End and the page keys walk
// its rows, the row walked to drawn selected while the card has the
// keyboard and told to a reader as "command, keys"; Escape closes the
// window. To a reader it is a list of those rows.
class ShortcutCardView final : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString section;
        QString action;
        QString keys;
        QRect actionRect;
        QRect keysRect;
    };
    struct Heading {
        QString text;
        QRect rect;
    };
    struct Column {
        QString title;
        QList<std::pair<QString, QString>> rows;
    };

    // Lays out `left` and `right`, lists of sections (a title and its rows
    // of command and keys), side by side.
    ShortcutCardView(const QList<Column>& left, const QList<Column>& right, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    const QList<Heading>& headings() const { return m_headings; }
    // The row walked to, or -1.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // What a reader is told of a row: "command, keys".
    QString spokenText(int row) const;
    // The keys of the first row whose text is `action`; empty when none.
    QString keysOf(const QString& action) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect rowRect(int row) const;
    void reveal(int row);

    QList<Row> m_rows;
    QList<Heading> m_headings;
    QSize m_size;
    int m_current = -1;
};

} // namespace morwick
