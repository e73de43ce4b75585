#pragma once

#include "textview/ShortTextGlyphs.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace morwick {

// The status bar's caret readout: one line of text in the bar's colours,
// read by assistive technology as static text. It paints every pixel of
// itself, so a readout that changes on a keystroke repaints only its own
// rectangle, and a new text never asks the bar to lay out again: the bar
// places it from sizeHint() when it chooses to. Its text changes on every
// key but is made of few pieces (the words and the digits), each shaped
// once.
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

    // How many texts or pieces of text the readout has shaped to paint
    // itself (benchmarks count them).
    quint64 shapedCount() const { return m_glyphs.shapedCount(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_textColor;
    QColor m_background;
    ShortTextGlyphs m_glyphs;
};

} // namespace morwick
