/*
 * Both colours come from the palette's active group, so they stay the same when a window loses
 * focus.
 */
#include "core/AccentColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace morwick {

QColor AccentColor::control()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor AccentColor::alternateSelectedControlText()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

} // namespace morwick
