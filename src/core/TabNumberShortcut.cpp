/*
 * Gives the label of the shortcut bound to a tab's position, from the user's overrides or else the
 * defaults.
 */
#include "core/TabNumberShortcut.h"

#include "core/KeyBinding.h"
#include "core/ShortcutCatalog.h"
#include "core/ShortcutOverrides.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"

namespace morwick::TabNumberShortcut {

std::optional<QString> display(int tabIndex)
{
    if (tabIndex < 0 || tabIndex > 8)
        return std::nullopt;
    const QString id = MenuItem::identifier(ActionName::selectTabByNumber, tabIndex);
    const ShortcutOverrides::Overrides overrides = ShortcutOverrides::all();
    // An override that is unbound still wins over the default, so a removed shortcut yields no
    // label.
    const KeyBinding binding = overrides.value(id, ShortcutCatalog::defaultBinding(id));
    if (binding.isUnbound())
        return std::nullopt;
    return binding.displayText();
}

} // namespace morwick::TabNumberShortcut
