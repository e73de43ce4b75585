#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace morwick {

// The status bar's caret readout: one line of text in the bar's colours,
// read by assistive technology as static text. It paints every pixel of
// itself, so a readout that changes on a keystroke repaints only its own
// rectangle, and a new text never asks the bar to lay out again: the bar
// places it from sizeHint() when it chooses to.
class CaretReadoutView : public QWidget {
    Q_OBJECT
public:
    explicit CaretReadoutView(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The colours of the text and of the bar behind it.
    const QColor& textColor() const { return m_textColor; }
    void setColors(const QColor& text, const QColor& background);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_textColor;
    QColor m_background;
};

} // namespace morwick
