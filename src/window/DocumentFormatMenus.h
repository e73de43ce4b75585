#pragma once

#include "core/TextFormat.h"

#include <vector>

class QMenu;

namespace morwick {

// The items of the document format menus, shared by the main menu and the
// status bar's syntax and file menus so that every menu offers the same
// choices. Each builder appends to the menu it is given; the items carry no
// shortcut and no target: their actions travel the responder walk to the
// window of the moment.
namespace DocumentFormatMenus {

// One item per encoding option, titled with its name and carrying the option
// as represented object; a separator between groups.
void addEncodingItems(QMenu* menu, const std::vector<std::vector<TextFormat::EncodingOption>>& groups,
                      const char* action);
// "Save with Encoding": the Unicode save choices, a separator, the legacy ones.
void addSaveEncodingItems(QMenu* menu);
// "Reopen with Encoding": the Unicode choices without a byte-order mark, a
// separator, the legacy ones.
void addReopenEncodingItems(QMenu* menu);
// Indent Using Spaces, the eight tab widths (tags 1 to 8), guessing and the
// two conversions.
void addIndentationItems(QMenu* menu);
// "Plain Text", a separator, then every choosable language by display name,
// carrying its identifier.
void addSyntaxItems(QMenu* menu);
// Windows (tag 1), Unix (tag 2), Mac OS 9 (tag 3), each carrying its ending.
void addLineEndingItems(QMenu* menu);

} // namespace DocumentFormatMenus

} // namespace morwick
