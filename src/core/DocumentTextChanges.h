#pragma once

#include <QObject>

namespace morwick {

class Document;

// Every document's text changes, told on one object of the process for what
// follows all documents at once, open in a window or not (the session's
// autosave). Emitted by Document alone, as its storage tells it of an edit
// of characters, whoever made it (typing, a load, an undo). Main thread only.
class DocumentTextChanges final : public QObject {
    Q_OBJECT
public:
    static DocumentTextChanges& shared();

Q_SIGNALS:
    void textDidChange(morwick::Document* document);

private:
    DocumentTextChanges() = default;
};

} // namespace morwick
