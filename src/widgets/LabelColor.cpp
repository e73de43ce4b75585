/*
 * Writes the resolved colour into the label's own palette; a later change of appearance needs
 * another call.
 */
#include "widgets/LabelColor.h"

#include "core/DynamicColor.h"

#include <QLabel>
#include <QPalette>

namespace morwick {

void setLabelColor(QLabel* label, const DynamicColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.current());
    label->setPalette(palette);
}

} // namespace morwick
