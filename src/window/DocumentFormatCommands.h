#pragma once

#include "core/TextFormat.h"
#include "window/MorwickWindowController.h"

namespace morwick {

// The commands that change how the active document (the focused pane's
// active tab's) is indented, coloured, ended and encoded. They reach the
// window through the responder walk from the format menus; without an
// active document, or with a sender that is no menu item carrying the
// expected tag or represented object, they do nothing.
namespace DocumentFormatCommands {

void addCommands(MorwickWindowController::CommandTable& table);

// Whether converting the active text document's indentation to tabs (or to
// spaces) would rewrite at least one line; false without one.
bool needsIndentationConversion(const MorwickWindowController& controller, bool toTabs);

// Saves the document in the option's encoding; a save that does not happen
// puts the previous encoding back.
void saveWithEncoding(MorwickWindowController& controller, const std::shared_ptr<Document>& document,
                      const TextFormat::EncodingOption& option);
// Reads the document's file again in the option's encoding, asking first
// when that would throw unsaved changes away.
void reopenWithEncoding(MorwickWindowController& controller, const std::shared_ptr<Document>& document,
                        const TextFormat::EncodingOption& option);

} // namespace DocumentFormatCommands

} // namespace morwick
