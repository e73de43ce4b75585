#pragma once

namespace morwick {

class TextView;
class UndoManager;

// What a text view asks of its owner (the document): the undo manager its
// edits register with. Without a delegate a view uses an undo manager of its
// own.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual UndoManager* undoManager(TextView* view) = 0;
};

} // namespace morwick
