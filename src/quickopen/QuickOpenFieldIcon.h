#pragma once

#include <QString>
#include <QWidget>

namespace morwick {

// The small symbol at the leading edge of an overlay's field, drawn at 14
// points in the tertiary label colour. An unknown symbol name draws
// nothing. The overlay sizes and places it.
class QuickOpenFieldIcon : public QWidget {
    Q_OBJECT
public:
    explicit QuickOpenFieldIcon(const QString& symbol, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

} // namespace morwick
