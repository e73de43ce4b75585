#pragma once

#include "core/DynamicColor.h"

#include <QWidget>

namespace morwick {

// A symbol image of the sidebar's empty states: a named chrome symbol
// (SystemSymbols) drawn at a point size in a theme colour; no image when the
// name is unknown or empty.
class SidebarSymbolView : public QWidget {
    Q_OBJECT
public:
    SidebarSymbolView(const DynamicColor& color, QWidget* parent = nullptr);

    const QString& symbolName() const { return m_symbolName; }
    bool hasImage() const;
    double pointSize() const { return m_pointSize; }
    // Shows the symbol at the point size; `description` is its accessible name.
    void setSymbol(const QString& name, double pointSize, const QString& description);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const DynamicColor& m_color;
    QString m_symbolName;
    double m_pointSize = 0;
};

} // namespace morwick
