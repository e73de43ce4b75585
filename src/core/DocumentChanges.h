#pragma once

#include <QObject>

namespace morwick {

class Document;

// The changes of every document in one place, for those who follow all the
// documents at once (a window's tab bars, the session) rather than one of
// them. Only a document emits them: documentDidChange() right after its own
// Document::didChange(), textDidChange() as its storage tells it of an edit
// of characters, whoever made it (typing, a load, an undo). Main thread only.
class DocumentChanges final : public QObject {
    Q_OBJECT
public:
    static DocumentChanges& shared();

Q_SIGNALS:
    void documentDidChange(const Document* document);
    void textDidChange(morwick::Document* document);

private:
    DocumentChanges() = default;
};

} // namespace morwick
