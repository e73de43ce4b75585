/*
 * Gives a checkbox its font and colour; the colour goes to both text roles, so the title takes it
 * whichever of the two the widget style paints with.
 */
#include "search/ReplaceDisclosure.h"

#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"

#include <QCheckBox>
#include <QPalette>

namespace morwick {

void ReplaceDisclosure::style(QCheckBox* button)
{
    button->setFont(ChromeFont::system(Chrome::size(11.5, 9), QFont::Medium));
    QPalette palette = button->palette();
    palette.setColor(QPalette::WindowText, Theme::systemSecondaryLabel().current());
    palette.setColor(QPalette::ButtonText, Theme::systemSecondaryLabel().current());
    button->setPalette(palette);
}

} // namespace morwick
