#pragma once

#include "platform/text/Range.h"
#include "platform/text/TextAttributes.h"

namespace morwick {

class TextStorage;

// Hears every processed edit of a text storage, before its layout managers.
// `editedRange` is measured in the new text; `changeInLength` is the change
// of the text's length. An attribute-only edit has a mask without Characters.
class TextStorageDelegate {
public:
    virtual ~TextStorageDelegate() = default;
    virtual void didProcessEditing(TextStorage* storage, EditMask mask, Range editedRange, int changeInLength) = 0;
};

} // namespace morwick
