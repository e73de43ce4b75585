#pragma once

#include "core/Document.h"
#include "platform/commands/Responder.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace morwick {

class DiskChangeReview;
class LocalizedError;
class PaneSet;
class SidebarViewController;
class TextFormat;

// The save road of a window: Save, Save As, Save All, Revert and Print, and
// the writing every other saver goes through (the close review, a change of
// encoding), with the sheets that answer a save conflict and text the
// document's encoding cannot hold. It holds no document: it acts on the
// focused pane's active tab and on the documents it is handed. Each step
// that asks the user ends in its completion, called exactly once.
class DocumentSaver final : public QObject, public Responder {
public:
    using SaveCompletion = std::function<void(bool written)>;

    // The window's folder (the sidebar's) is where Save As starts for an
    // untitled document; a document that takes the text on disk instead of
    // being saved has the disk-change review refresh its find bars.
    DocumentSaver(QWidget* window, PaneSet& panes, const SidebarViewController& sidebar,
                  DiskChangeReview& diskChanges);

    void saveDocument();
    void saveDocumentAs();
    void saveAllDocuments();
    void revertDocumentToSaved();
    // The print dialog, then the active text document printed with its
    // header and page numbers.
    void printDocument();
    // The save panel, then the document written where it chose.
    void saveAs(std::shared_ptr<Document> document, bool sparingCaretLines, SaveCompletion completion);
    // Writes the document to `path`, asking first when the file changed on
    // disk since it was read or the encoding cannot hold the text.
    void write(std::shared_ptr<Document> document, const QString& path, bool sparingCaretLines,
               SaveCompletion completion);
    // Where Save As starts: beside the file, else in the window's folder.
    static std::optional<QString> saveDirectory(const Document& document, const std::optional<QString>& folder);
    void promptToConvertToUTF8(std::shared_ptr<Document> document, const TextFormat& format,
                               std::function<void(bool)> completion);
    void promptForSaveConflict(std::shared_ptr<Document> document, const Document::SaveConflict& conflict,
                               std::function<void(bool)> completion);

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;

private:
    std::shared_ptr<Document> activeDocument() const;
    // Saves the dirty documents one after another, stopping at the first
    // that is not written; `focused` keeps the whitespace of caret lines.
    void saveInTurn(QList<std::shared_ptr<Document>> documents, std::shared_ptr<Document> focused);
    void showError(const LocalizedError& error) const;

    QPointer<QWidget> m_window;
    PaneSet& m_panes;
    const SidebarViewController& m_sidebar;
    DiskChangeReview& m_diskChanges;
};

} // namespace morwick
