#include "search/FindField.h"

#include <QLineEdit>

namespace morwick::FindField {

QLineEdit* make(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    // The placeholder is all the label a field has: screen readers take it
    // as the field's name (left alone, it would be only its description).
    field->setAccessibleName(placeholder);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setAutoFillBackground(false);
    return field;
}

} // namespace morwick::FindField
